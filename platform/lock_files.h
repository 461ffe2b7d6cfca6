#pragma once

// The lock file that keeps two installations into one directory apart, as
// a service of its own beside the file system, so that a test can stand
// in for it.
#include <memory>
#include <string>
#include <utility>

#include "error.h"

namespace halvex {

// One attempt on a lock file.
enum class LockStatus {
  Taken,   // this process holds it
  Held,    // another process holds it
  Failed,  // the lock file could not be made, opened or locked
  // Something not a lock file of an installation has the lock file's name:
  // left as it is, neither followed, emptied nor deleted.
  InTheWay,
};

// A taken lock, let go of when its owner goes. The lock file stays where
// the platform cannot delete exactly the file it holds (POSIX has no
// check-and-delete in one step): empty, for the next run to take.
class HeldLock {
 public:
  virtual ~HeldLock() = default;
};

struct [[nodiscard]] LockAttempt {
  static LockAttempt Taken(std::unique_ptr<HeldLock> lock) {
    LockAttempt attempt(LockStatus::Taken);
    attempt.held = std::move(lock);
    return attempt;
  }
  static LockAttempt Held() { return LockAttempt(LockStatus::Held); }
  static LockAttempt InTheWay(LockObstacle what, std::string ownerName = {},
                              std::string ownerId = {}) {
    LockAttempt attempt(LockStatus::InTheWay);
    attempt.obstacle = what;
    attempt.ownerName = std::move(ownerName);
    attempt.ownerId = std::move(ownerId);
    return attempt;
  }
  static LockAttempt Failed(Error why) {
    LockAttempt attempt(LockStatus::Failed);
    attempt.error = std::move(why);
    return attempt;
  }

  LockStatus status;
  std::unique_ptr<HeldLock> held;              // Taken
  LockObstacle obstacle = LockObstacle::None;  // InTheWay
  // InTheWay, where it belongs to another user: that user's account name
  // ("" where it has none) and number; both "" where it is this user's
  // own, or where the platform does not say.
  std::string ownerName, ownerId;
  Error error;  // Failed: the platform's error

 private:
  explicit LockAttempt(LockStatus what) : status(what) {}
};

class HeldDirectory;

class LockFiles {
 public:
  virtual ~LockFiles() = default;
  // One attempt to take the lock file `name` in `directory` (held by the
  // platform's own file system, SystemFileSystem) for this process alone,
  // without waiting: made, looked at and opened in that very directory,
  // whatever has become of the path that led to it, so that the lock
  // guards the directory the run writes in. The system lets go of a taken
  // lock when its holder ends, however it ends. A lock file made here may
  // be opened, whatever the umask, by those who may write its directory,
  // and on POSIX by nobody else; no started process inherits the lock.
  virtual LockAttempt TryLock(HeldDirectory& directory, const std::string& name) = 0;
};

// The platform's lock files.
LockFiles& SystemLockFiles();

}  // namespace halvex

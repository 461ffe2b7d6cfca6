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

// What has the lock file's name but is no lock file of an installation.
enum class LockObstacle {
  None,
  SymbolicLink,
  Link,  // a reparse point: a symbolic link, a junction or a mount point
  Directory,
  SpecialFile,  // a device, a FIFO, a socket
  ReadOnlyFile,
  FileNotEmpty,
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
  static LockAttempt InTheWay(LockObstacle what) {
    LockAttempt attempt(LockStatus::InTheWay);
    attempt.obstacle = what;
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
  Error error;                                 // Failed: the platform's error

 private:
  explicit LockAttempt(LockStatus what) : status(what) {}
};

class LockFiles {
 public:
  virtual ~LockFiles() = default;
  // One attempt to take the lock file at `path` for this process alone,
  // without waiting. The system lets go of a taken lock when its holder
  // ends, however it ends. A lock file made here is readable by all
  // whatever the umask, and no started process inherits the lock.
  virtual LockAttempt TryLock(const std::string& path) = 0;
};

// The platform's lock files.
LockFiles& SystemLockFiles();

}  // namespace halvex

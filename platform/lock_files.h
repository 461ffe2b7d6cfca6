#pragma once

// The lock file that keeps two installations into one directory apart, as
// a service of its own beside the file system, so that a test can stand
// in for it.
#include <memory>
#include <string>

#include "platform/error.h"

namespace halvex {

// A lock this process took, let go of when its owner goes. The lock file
// stays where the platform cannot delete exactly the file it holds (POSIX
// has no check-and-delete in one step): empty, for the next run to take.
class OurLock {
 public:
  virtual ~OurLock() = default;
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
  // Fails HeldByAnother where another process holds it, InTheWay where
  // something that is no lock file of an installation has the name (left
  // as it is, neither followed, emptied nor deleted), or with the system's
  // error where the lock file could not be made, opened or locked.
  virtual Result<std::unique_ptr<OurLock>> TryLock(HeldDirectory& directory,
                                                   const std::string& name) = 0;
};

// The platform's lock files.
LockFiles& SystemLockFiles();

}  // namespace halvex

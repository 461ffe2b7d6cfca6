#pragma once

#include <string>

namespace halvex {

// What has the lock file's name but is no lock file of an installation.
enum class LockObstacle {
  None,
  SymbolicLink,
  Link,  // a reparse point: a symbolic link, a junction or a mount point
  Directory,
  SpecialFile,  // a device, a FIFO, a socket
  ReadOnlyFile,
  FileNotEmpty,
  // A file this user may not open for writing (POSIX): a lock taken
  // through it would rest on a descriptor that a mere reader could hold
  // as well, so it is never waited on.
  NotWritable,
};

// Something in the way, left as it is, and whose it is.
struct Obstacle {
  LockObstacle what = LockObstacle::None;
  // Where it belongs to another user: that user's account name ("" where
  // it has none) and number; both "" where it is this user's own, or
  // where the platform does not say.
  std::string ownerName, ownerId;
};

}  // namespace halvex

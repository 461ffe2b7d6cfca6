#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "lock_file.h"

namespace halvex {

namespace {

LockStatus Failed(const std::string& path, int error, Error& failure) {
  failure = SystemError("lock " + path, static_cast<std::uint32_t>(error));
  return LockStatus::Failed;
}

// Close-on-exec, so that the started build does not inherit the lock; a
// link planted in its place is refused, not followed. For writing where possible (NFS locks an flock as a write lock), else
// for reading: a file that a killed run of another user left behind.
int OpenLockFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW, 0666);
  if (fd >= 0 || errno != EACCES) return fd;
  const int readOnly = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW);
  if (readOnly < 0) errno = EACCES;  // the first answer is the one that counts
  return readOnly;
}

}  // namespace

// flock, which the kernel drops when the holder's file closes, also when
// the holder is killed.
LockStatus TryLockFile(const std::string& path, FileSystem::Handle& handle, Error& failure) {
  for (;;) {
    const int fd = OpenLockFile(path);
    if (fd < 0) return Failed(path, errno, failure);
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      close(fd);
      if (error == EWOULDBLOCK) return LockStatus::Held;
      return Failed(path, error, failure);
    }
    // A holder removes the file before it lets go, so the lock may now be
    // on a file that no longer has the name: then it guards nothing, and
    // the one that has the name now is tried instead.
    struct stat locked {}, named {};
    if (fstat(fd, &locked) != 0) {
      const int error = errno;
      close(fd);
      return Failed(path, error, failure);
    }
    if (stat(path.c_str(), &named) == 0) {
      if (named.st_dev == locked.st_dev && named.st_ino == locked.st_ino) {
        handle = fd;
        return LockStatus::Taken;
      }
    } else if (errno != ENOENT) {
      const int error = errno;
      close(fd);
      return Failed(path, error, failure);
    }
    close(fd);
  }
}

// Removed while still locked, so nobody can lock this file after us and
// believe it guards the directory. A file that cannot be removed (a
// directory made read-only meanwhile) is harmless: the next run locks it.
void ReleaseLockFile(const std::string& path, FileSystem::Handle handle) {
  unlink(path.c_str());
  close(static_cast<int>(handle));
}

}  // namespace halvex

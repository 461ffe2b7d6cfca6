#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "install_lock.h"

namespace halvex {

namespace {

LockAttempt Failed(const std::string& path, int error) {
  return {LockStatus::Failed, 0, SystemError("lock " + path, static_cast<std::uint32_t>(error))};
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
LockAttempt TryLockFile(const std::string& path) {
  for (;;) {
    const int fd = OpenLockFile(path);
    if (fd < 0) return Failed(path, errno);
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      close(fd);
      if (error == EWOULDBLOCK) return {LockStatus::Held};
      return Failed(path, error);
    }
    // A holder removes the file before it lets go, so the lock may now be
    // on a file that no longer has the name: then it guards nothing, and
    // the one that has the name now is tried instead.
    struct stat locked {}, named {};
    if (fstat(fd, &locked) != 0) {
      const int error = errno;
      close(fd);
      return Failed(path, error);
    }
    if (stat(path.c_str(), &named) == 0) {
      if (named.st_dev == locked.st_dev && named.st_ino == locked.st_ino) {
        return {LockStatus::Taken, fd};
      }
    } else if (errno != ENOENT) {
      const int error = errno;
      close(fd);
      return Failed(path, error);
    }
    close(fd);
  }
}

// Removed while still locked, so nobody can lock this file after us and
// believe it guards the directory. A file that cannot be removed (a
// directory made read-only meanwhile) is harmless: the next run locks it.
void ReleaseLockFile(const std::string& path, std::intptr_t handle) {
  unlink(path.c_str());
  close(static_cast<int>(handle));
}

}  // namespace halvex

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "descriptor_posix.h"
#include "lock_file.h"
#include "lock_file_posix.h"

namespace halvex {

namespace {

// Readable by all: whoever may write the toolbox directory can then open
// (read-only) and lock a file that another user's killed run left, whatever
// that user's umask was.
constexpr mode_t LockFileMode = 0644;

LockStatus Failed(const std::string& path, int error, Error& failure) {
  failure = SystemError("lock " + path, static_cast<std::uint32_t>(error));
  return LockStatus::Failed;
}

// What has the lock file's name but is no lock file of an installation, or
// null for an empty regular file, which is one.
const char* Obstacle(const struct stat& info) {
  if (S_ISLNK(info.st_mode)) return "a symbolic link";
  if (S_ISDIR(info.st_mode)) return "a directory";
  if (!S_ISREG(info.st_mode)) return "a device or other special file";
  if (info.st_size != 0) return "a file that is not empty";
  return nullptr;
}

LockStatus InTheWay(const char* what, Error& failure) {
  failure = Error::Refusal(what);
  return LockStatus::InTheWay;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// All opens are close-on-exec, so that the started build inherits no lock,
// and none follows a link or waits on a device put in the file's place.
constexpr int OpenFlags = O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK;

// An existing lock file, for writing where possible (NFS locks an flock as
// a write lock), else for reading.
int OpenExisting(const std::string& path) {
  const int fd = open(path.c_str(), O_RDWR | OpenFlags);
  if (fd >= 0 || (errno != EACCES && errno != EROFS)) return fd;
  const int error = errno;
  const int readOnly = open(path.c_str(), O_RDONLY | OpenFlags);
  if (readOnly < 0 && errno == EACCES) errno = error;
  return readOnly;
}

void Call(void (*hook)(void*), void* context) {
  if (hook) hook(context);
}

}  // namespace

// flock, which the kernel drops when the holder's file closes, also when
// the holder is killed. An empty regular file of that name is a lock file
// (one a finished or killed run left for the next, or one another run
// holds now); anything else there is the user's, and is left alone.
LockStatus TryLockFileWithHooks(const std::string& path, FileSystem::Handle& handle, Error& failure,
                                const LockAttemptHooks& hooks) {
  for (;;) {
    UniqueDescriptor fd(open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | OpenFlags, LockFileMode));
    if (fd) {
      // (Left there if this fails: an empty file, which the next run takes.)
      if (fchmod(fd.Get(), LockFileMode) != 0) return Failed(path, errno, failure);
    } else {
      if (errno != EEXIST) return Failed(path, errno, failure);
      // Looked at before it is opened, so that nothing but a regular file
      // is ever opened.
      struct stat seen {};
      if (lstat(path.c_str(), &seen) != 0) {
        if (errno == ENOENT) continue;  // its holder has just let go
        return Failed(path, errno, failure);
      }
      if (const char* what = Obstacle(seen)) return InTheWay(what, failure);
      Call(hooks.beforeOpen, hooks.context);
      fd.Reset(OpenExisting(path));
      if (!fd) {
        if (errno == ENOENT) continue;
        if (errno == ELOOP) return InTheWay("a symbolic link", failure);
        return Failed(path, errno, failure);
      }
    }
    if (flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) {
      if (errno == EWOULDBLOCK) return LockStatus::Held;
      return Failed(path, errno, failure);
    }
    // Checked again now that it is locked: what was opened is what has the
    // name, still empty. Someone may have removed or replaced the file
    // meanwhile, so the lock may be on a file that no longer has the name:
    // then it guards nothing, and the one that has the name now is tried
    // instead.
    Call(hooks.beforeRecheck, hooks.context);
    struct stat locked {
    }, named{};
    if (fstat(fd.Get(), &locked) != 0) return Failed(path, errno, failure);
    if (const char* what = Obstacle(locked)) return InTheWay(what, failure);
    if (lstat(path.c_str(), &named) == 0) {
      if (SameFile(named, locked)) {
        handle = fd.Release();
        return LockStatus::Taken;
      }
    } else if (errno != ENOENT) {
      return Failed(path, errno, failure);
    }
  }
}

LockStatus TryLockFile(const std::string& path, FileSystem::Handle& handle, Error& failure) {
  return TryLockFileWithHooks(path, handle, failure, {});
}

// Closed, and the file left in place, empty, for the next run: POSIX has
// no way to delete a file only while its name is still the one locked, and
// a check followed by an unlink could delete whatever took the name in
// between (a file of the user's).
void ReleaseLockFile(const std::string&, FileSystem::Handle handle) {
  close(static_cast<int>(handle));
}

}  // namespace halvex

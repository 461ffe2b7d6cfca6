#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <utility>

#include "descriptor_posix.h"
#include "lock_file_posix.h"
#include "lock_files.h"

namespace halvex {

namespace {

// Readable by all: whoever may write the toolbox directory can then open
// (read-only) and lock a file that another user's killed run left, whatever
// that user's umask was.
constexpr mode_t LockFileMode = 0644;

LockAttempt Failed(const std::string& path, int error) {
  return LockAttempt::Failed(SystemError("lock " + path, static_cast<std::uint32_t>(error)));
}

// What has the lock file's name but is no lock file of an installation, or
// None for an empty regular file, which is one.
LockObstacle ObstacleOf(const struct stat& info) {
  if (S_ISLNK(info.st_mode)) return LockObstacle::SymbolicLink;
  if (S_ISDIR(info.st_mode)) return LockObstacle::Directory;
  if (!S_ISREG(info.st_mode)) return LockObstacle::SpecialFile;
  if (info.st_size != 0) return LockObstacle::FileNotEmpty;
  return LockObstacle::None;
}

// The lock, held for as long as its descriptor is open. Let go of, the
// descriptor is closed and the file left in place, empty, for the next
// run: POSIX has no way to delete a file only while its name is still the
// one locked, and a check followed by an unlink could delete whatever took
// the name in between (a file of the user's).
class HeldDescriptor final : public HeldLock {
 public:
  explicit HeldDescriptor(UniqueDescriptor fd) : fd_(std::move(fd)) {}

 private:
  UniqueDescriptor fd_;
};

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
LockAttempt TryLockFileWithHooks(const std::string& path, const LockAttemptHooks& hooks) {
  for (;;) {
    UniqueDescriptor fd(open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | OpenFlags, LockFileMode));
    if (fd) {
      // (Left there if this fails: an empty file, which the next run takes.)
      if (fchmod(fd.Get(), LockFileMode) != 0) return Failed(path, errno);
    } else {
      if (errno != EEXIST) return Failed(path, errno);
      // Looked at before it is opened, so that nothing but a regular file
      // is ever opened.
      struct stat seen {};
      if (lstat(path.c_str(), &seen) != 0) {
        if (errno == ENOENT) continue;  // its holder has just let go
        return Failed(path, errno);
      }
      if (const LockObstacle what = ObstacleOf(seen); what != LockObstacle::None) {
        return LockAttempt::InTheWay(what);
      }
      Call(hooks.beforeOpen, hooks.context);
      fd.Reset(OpenExisting(path));
      if (!fd) {
        if (errno == ENOENT) continue;
        if (errno == ELOOP) return LockAttempt::InTheWay(LockObstacle::SymbolicLink);
        return Failed(path, errno);
      }
    }
    if (flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) {
      if (errno == EWOULDBLOCK) return LockAttempt::Held();
      return Failed(path, errno);
    }
    // Checked again now that it is locked: what was opened is what has the
    // name, still empty. Someone may have removed or replaced the file
    // meanwhile, so the lock may be on a file that no longer has the name:
    // then it guards nothing, and the one that has the name now is tried
    // instead.
    Call(hooks.beforeRecheck, hooks.context);
    struct stat locked {
    }, named{};
    if (fstat(fd.Get(), &locked) != 0) return Failed(path, errno);
    if (const LockObstacle what = ObstacleOf(locked); what != LockObstacle::None) {
      return LockAttempt::InTheWay(what);
    }
    if (lstat(path.c_str(), &named) == 0) {
      if (SameFile(named, locked)) {
        return LockAttempt::Taken(std::make_unique<HeldDescriptor>(std::move(fd)));
      }
    } else if (errno != ENOENT) {
      return Failed(path, errno);
    }
  }
}

namespace {

class PosixLockFiles final : public LockFiles {
 public:
  LockAttempt TryLock(const std::string& path) override { return TryLockFileWithHooks(path, {}); }
};

}  // namespace

LockFiles& SystemLockFiles() {
  static PosixLockFiles locks;
  return locks;
}

}  // namespace halvex

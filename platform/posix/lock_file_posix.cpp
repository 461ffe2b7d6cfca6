#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef __linux__
#include <sys/xattr.h>
#endif

#include <cerrno>
#include <memory>
#include <string>
#include <utility>

#include "platform/posix/account_name_posix.h"
#include "platform/posix/descriptor_posix.h"
#include "platform/posix/held_directory_posix.h"
#include "platform/posix/lock_file_posix.h"
#include "platform/lock_files.h"
#include "platform/posix/posix_acl.h"

namespace halvex {

namespace {

// Who may open a lock file: exactly those who may write its directory,
// that is, install there. They open it for reading and writing, so that
// nobody who may only read it can hold a lock on it (flock takes a
// read-only descriptor too). Decided from the directory's mode: 0600 where
// only its owner may write it, 0660 where its group may, 0666 where
// anyone may; where it has an access ACL, read and write for each entry
// of that list that may write the directory, and nothing for the others.
struct LockAccess {
  mode_t mode = 0600;
  std::string acl;                       // the lock file's access ACL, "" for none
  uid_t owner = static_cast<uid_t>(-1);  // -1: as made
  gid_t group = static_cast<gid_t>(-1);
};

LockAccess AccessFor(HeldDirectory& directory) {
  const int at = DescriptorOf(directory);
  LockAccess access;
  struct stat info {};
  if (fstat(at, &info) != 0) return access;  // 0600: the narrowest
  if (info.st_mode & S_IWGRP) access.mode |= 0060;
  if (info.st_mode & S_IWOTH) access.mode |= 0006;
  // The directory's group may write it: the lock file is the group's too
  // (which the directory's set-group-ID bit would have given it anyway).
  if (info.st_mode & S_IWGRP) access.group = info.st_gid;
  // Made by root in another user's directory, it is that user's, who may
  // then install there again without root.
  if (geteuid() == 0) access.owner = info.st_uid;
#ifdef __linux__
  std::string directoryAcl(4096, '\0');
  const ssize_t size = getxattr(ReachedAs(directory).c_str(), AccessAclAttribute,
                                directoryAcl.data(), directoryAcl.size());
  if (size > 0) {
    directoryAcl.resize(static_cast<std::size_t>(size));
    if (!LockAclFor(directoryAcl, access.acl)) access.acl.clear();
  }
#endif
  return access;
}

// Gives a lock file (one just made, still 0600, or an older run's one
// that lets in too many) its owner, group and access, on its descriptor. Best effort for owner and
// group: where they cannot be given, the file stays this process's own, and those it leaves out are
// told of it at once when they try.
bool GiveAccess(int fd, const LockAccess& access) {
  if (access.owner != static_cast<uid_t>(-1) || access.group != static_cast<gid_t>(-1)) {
    if (fchown(fd, access.owner, access.group) != 0 && access.group != static_cast<gid_t>(-1)) {
      (void)fchown(fd, static_cast<uid_t>(-1), access.group);
    }
  }
  // Not the directory's group after all (this user is not in it): the
  // group the file has gets no more than everyone else, who may write the
  // directory or not; and where the list cannot be set, the group bits
  // (its mask) become the owning group's entry alone.
  struct stat made {};
  if (fstat(fd, &made) != 0) return false;
  const bool groupGiven = access.group == static_cast<gid_t>(-1) || made.st_gid == access.group;
  mode_t mode = groupGiven ? access.mode : NarrowedForAnotherGroup(access.mode);
#ifdef __linux__
  std::string acl = access.acl;
  if (!acl.empty() && (groupGiven || AclForAnotherGroup(acl))) {
    if (fsetxattr(fd, AccessAclAttribute, acl.data(), acl.size(), 0) == 0) return true;
    mode = ModeWithoutAccessAcl(mode, acl);
  }
#endif
  return fchmod(fd, mode) == 0;
}

using LockTry = Result<std::unique_ptr<OurLock>>;

LockTry Failed(const std::string& path, int error) {
  return {nullptr, SystemError("lock " + path, static_cast<std::uint32_t>(error))};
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
class HeldDescriptor final : public OurLock {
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

// What has the name, with its owner where that is another user, who
// put it there (or whose run left it).
LockTry InTheWay(LockObstacle what, const struct stat& info) {
  if (info.st_uid == geteuid()) return {nullptr, Error::InTheWay(what)};
  return {nullptr, Error::InTheWay(what, AccountName(info.st_uid), std::to_string(info.st_uid))};
}

void Call(void (*hook)(void*), void* context) {
  if (hook) hook(context);
}

}  // namespace

// flock, which the kernel drops when the holder's file closes, also when
// the holder is killed. An empty regular file of that name is a lock file
// (one a finished or killed run left for the next, or one another run
// holds now); anything else there is the user's, and is left alone. Every
// call names the file in the held directory, so that the lock is taken in
// the directory the run writes in, whatever the path to it meets meanwhile.
Result<std::unique_ptr<OurLock>> TryLockFileWithHooks(HeldDirectory& directory,
                                                      const std::string& name,
                                                      const LockAttemptHooks& hooks) {
  const int at = DescriptorOf(directory);
  const std::string path = directory.PathOf(name);
  for (;;) {
    UniqueDescriptor fd(openat(at, name.c_str(), O_RDWR | O_CREAT | O_EXCL | OpenFlags, 0600));
    if (fd) {
      // (Left there if this fails: an empty file, which its owner's next
      // run takes.)
      if (!GiveAccess(fd.Get(), AccessFor(directory))) return Failed(path, errno);
    } else {
      if (errno != EEXIST) return Failed(path, errno);
      // Looked at before it is opened, so that nothing but a regular file
      // is ever opened.
      struct stat seen {};
      if (fstatat(at, name.c_str(), &seen, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) continue;  // its holder has just let go
        return Failed(path, errno);
      }
      if (const LockObstacle what = ObstacleOf(seen); what != LockObstacle::None) {
        return InTheWay(what, seen);
      }
      Call(hooks.beforeOpen, hooks.context);
      // For writing, or not at all (NFS also locks an flock as a write
      // lock): one this user may not write is named at once, never
      // waited on, for a reader could hold it for ever.
      fd.Reset(openat(at, name.c_str(), O_RDWR | OpenFlags));
      if (!fd) {
        if (errno == ENOENT) continue;
        if (errno == ELOOP) return {nullptr, Error::InTheWay(LockObstacle::SymbolicLink)};
        if (errno == EACCES) return InTheWay(LockObstacle::NotWritable, seen);
        return Failed(path, errno);
      }
      // One of this user's that lets in more than may install (0644, as
      // runs made them before): given what a run would make now (root's
      // becomes the directory owner's), so that no reader can open it
      // from now on. (One who has it open already keeps it.) Only a file
      // that lets someone read it who may not write it can be one: no
      // run makes such a file now, so no other run pays for the look.
      const mode_t readers = seen.st_mode & 0044, writers = (seen.st_mode & 0022) << 1;
      if (seen.st_uid == geteuid() && (readers & ~writers) != 0) {
        (void)GiveAccess(fd.Get(), AccessFor(directory));
      }
    }
    if (flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) {
      if (errno == EWOULDBLOCK) return {nullptr, Error::HeldByAnother()};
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
      return InTheWay(what, locked);
    }
    if (fstatat(at, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0) {
      if (SameFile(named, locked)) {
        return {std::make_unique<HeldDescriptor>(std::move(fd)), {}};
      }
    } else if (errno != ENOENT) {
      return Failed(path, errno);
    }
  }
}

namespace {

class PosixLockFiles final : public LockFiles {
 public:
  Result<std::unique_ptr<OurLock>> TryLock(HeldDirectory& directory,
                                           const std::string& name) override {
    return TryLockFileWithHooks(directory, name, {});
  }
};

}  // namespace

LockFiles& SystemLockFiles() {
  static PosixLockFiles locks;
  return locks;
}

}  // namespace halvex

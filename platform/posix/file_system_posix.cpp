#include "platform.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/xattr.h>
#endif

#include <pwd.h>
#include <sys/file.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "descriptor_posix.h"
#include "posix_acl.h"

namespace halvex {

namespace {

// The last step of writing a file, the written temporary file taking the
// target's place, keeps what was set on the old one.

#ifdef __linux__
// A failure to read or set one attribute that leaves the file as any new
// file is: one this process may not set (security.*, trusted.*), one the
// file system does not take, or one too large for it.
bool MayGoWithout(int error) {
  return error == EPERM || error == ENOTSUP || error == EACCES || error == E2BIG ||
         error == ENOSPC || error == EDQUOT || error == ERANGE;
}

// One attribute's value, read from the file at `path` itself (never
// through a link put there meanwhile). Returns true, or false with errno
// set (ENODATA: there is none).
bool ReadAttribute(const std::string& path, const char* name, std::string& value) {
  for (int attempt = 0; attempt < 4; ++attempt) {
    const ssize_t size = lgetxattr(path.c_str(), name, nullptr, 0);
    if (size < 0) return false;
    value.resize(static_cast<std::size_t>(size));
    const ssize_t got = lgetxattr(path.c_str(), name, value.data(), value.size());
    if (got >= 0) {
      value.resize(static_cast<std::size_t>(got));
      return true;
    }
    if (errno != ERANGE) return false;  // grown meanwhile: ask again
  }
  return false;
}

// The old mode, and the old POSIX access ACL where there was one, on `fd`.
// The ACL is read by its name, so that an attribute list too long to read
// does not lose it. Where it cannot be set, the mode is narrowed so that
// nobody gains what the list held back (ModeWithoutAccessAcl). Returns
// true, or false with errno set.
bool KeepAccess(const std::string& target, int fd, mode_t mode) {
  if (fchmod(fd, mode) != 0) return false;
  std::string acl;
  if (!ReadAttribute(target, AccessAclAttribute, acl)) {
    if (errno != ENODATA && errno != ENOTSUP) return false;
    // None on the old file: none on the new one either, whatever the
    // directory's default ACL gave it.
    return fremovexattr(fd, AccessAclAttribute) == 0 || errno == ENODATA || errno == ENOTSUP;
  }
  if (fsetxattr(fd, AccessAclAttribute, acl.data(), acl.size(), 0) == 0) return true;
  if (!MayGoWithout(errno)) return false;
  if (fremovexattr(fd, AccessAclAttribute) != 0 && errno != ENODATA && errno != ENOTSUP) {
    return false;
  }
  return fchmod(fd, ModeWithoutAccessAcl(mode, acl)) == 0;
}

// The other extended attributes of `target` on `fd`, as far as they can
// be: a list too long to read (E2BIG, past the kernel's 64 KiB) keeps none
// of them, and one that cannot be read or set is left out. Returns true,
// or false with errno set.
bool KeepExtendedAttributes(const std::string& target, int fd) {
  std::string names;
  for (;;) {
    const ssize_t size = llistxattr(target.c_str(), nullptr, 0);
    if (size < 0) return MayGoWithout(errno);  // none here, or too many to list
    names.resize(static_cast<std::size_t>(size));
    const ssize_t got = llistxattr(target.c_str(), names.data(), names.size());
    if (got >= 0) {
      names.resize(static_cast<std::size_t>(got));
      break;
    }
    if (errno != ERANGE) return MayGoWithout(errno);  // grown meanwhile: ask again
  }
  std::string value;
  for (std::size_t at = 0; at < names.size(); at += std::strlen(names.c_str() + at) + 1) {
    const char* name = names.c_str() + at;
    if (std::strcmp(name, AccessAclAttribute) == 0) continue;  // kept with the mode
    if (!ReadAttribute(target, name, value)) {
      if (errno == ENODATA || MayGoWithout(errno)) continue;  // gone meanwhile, or unreadable
      return false;
    }
    if (fsetxattr(fd, name, value.data(), value.size(), 0) != 0 && !MayGoWithout(errno)) {
      return false;
    }
  }
  return true;
}
#else
bool KeepAccess(const std::string&, int fd, mode_t mode) { return fchmod(fd, mode) == 0; }
bool KeepExtendedAttributes(const std::string&, int) { return true; }
#endif

// Returns true, or false with errno set.
bool KeepTargetAttributes(const std::string& target, const std::string& temporary) {
  struct stat old {};
  // No file there (or something the move will say why it cannot replace,
  // or a link put there meanwhile, which the move replaces): nothing of a
  // file's to keep.
  if (lstat(target.c_str(), &old) != 0 || !S_ISREG(old.st_mode)) return true;
  const UniqueDescriptor file(
      open(temporary.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY));
  if (!file) return false;
  const int fd = file.Get();
  // Owner first, since a change of owner may clear mode bits. Only root
  // may give a file away; a member of the old group may still set that.
  if (fchown(fd, old.st_uid, old.st_gid) != 0 &&
      fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
    // Not permitted: the file stays this process's own.
  }
  // The permission bits alone: set-id and sticky bits mean nothing on a
  // text file, and a set-id bit must not pass to a file of another owner.
  // fchmod sets them exactly, whatever the umask.
  return KeepAccess(target, fd, old.st_mode & 0777) && KeepExtendedAttributes(target, fd);
}

// The account name of `uid`, or "" when it has none.
std::string AccountName(uid_t uid) {
  std::vector<char> buffer(16384);
  struct passwd entry {};
  struct passwd* found = nullptr;
  if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) {
    return {};
  }
  return found->pw_name;
}

// The kernel's rule for links in shared directories (fs.protected_symlinks),
// for every directory: a link is followed only when it belongs to this
// user, to root or to the directory that holds it's owner, for only they
// can have put it there. Returns true, or false with errno set.
bool MayFollow(const std::string& link, const struct stat& info, bool& may) {
  may = info.st_uid == geteuid() || info.st_uid == 0;
  if (may) return true;
  const std::size_t slash = link.rfind('/');
  const std::string directory = slash == std::string::npos ? "."
                                : slash == 0               ? "/"
                                                           : link.substr(0, slash);
  struct stat holder {};
  if (stat(directory.c_str(), &holder) != 0) return false;
  may = info.st_uid == holder.st_uid;
  return true;
}

// Where a chain of symbolic links at `path` ends (a name that is no link,
// which need not exist), or, in `stop`, a link of it that is not to be
// followed. Returns true, or false with errno set.
bool FollowLinks(const std::string& path, std::string& target, UnfollowedLink& stop) {
  target = path;
  stop = {};
  for (int hops = 0;; ++hops) {
    struct stat info {};
    if (lstat(target.c_str(), &info) != 0) return errno == ENOENT;
    if (!S_ISLNK(info.st_mode)) {
      // Only a file, or nothing, takes the new bytes through a link.
      if (hops > 0 && !S_ISREG(info.st_mode)) {
        stop.reason = S_ISDIR(info.st_mode) ? UnfollowedLink::Reason::LeadsToDirectory
                                            : UnfollowedLink::Reason::LeadsToSpecialFile;
        stop.link = path;
        stop.leadsTo = target;
      }
      return true;
    }
    if (hops == 40) {  // as the kernel counts, before it says ELOOP
      errno = ELOOP;
      return false;
    }
    bool may = false;
    if (!MayFollow(target, info, may)) return false;
    if (!may) {
      stop.reason = UnfollowedLink::Reason::OtherOwner;
      stop.link = target;
      stop.ownerName = AccountName(info.st_uid);
      stop.ownerId = std::to_string(info.st_uid);
      return true;
    }
    char leads[PATH_MAX];
    const ssize_t length = readlink(target.c_str(), leads, sizeof leads);
    if (length < 0) return false;
    if (static_cast<std::size_t>(length) == sizeof leads) {
      errno = ENAMETOOLONG;
      return false;
    }
    const std::string to(leads, static_cast<std::size_t>(length));
    // A relative link leads from the directory that holds it.
    const std::size_t slash = target.rfind('/');
    if (to[0] == '/' || slash == std::string::npos) {
      target = to;
    } else {
      target = target.substr(0, slash + 1) + to;
    }
  }
}

// POSIX rename has no passing sharing errors: it either works or fails.
Error ReplaceKeepingAttributes(const std::string& temporary, const std::string& target) {
  if (!KeepTargetAttributes(target, temporary) || rename(temporary.c_str(), target.c_str()) != 0) {
    return LastSystemError("replace " + target);
  }
  return {};
}

// Whether `path` still names the file open as `fd`.
bool StillNamed(const std::string& path, int fd) {
  struct stat opened {
  }, named{};
  return fstat(fd, &opened) == 0 && lstat(path.c_str(), &named) == 0 &&
         opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// A leftover is never followed, waited on or made a terminal.
constexpr int LeftoverFlags = O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK;

// A file made by CreateNew, held by an flock on its open descriptor.
class PosixNewFile final : public WritableFile {
 public:
  explicit PosixNewFile(UniqueDescriptor fd) : fd_(std::move(fd)) {}

  Error Write(std::string_view bytes) override {
    while (!bytes.empty()) {
      const ssize_t written = write(fd_.Get(), bytes.data(), bytes.size());
      if (written < 0) {
        if (errno == EINTR) continue;
        return LastSystemError("write");
      }
      bytes.remove_prefix(static_cast<size_t>(written));
    }
    return {};
  }

  Error Flush() override {
    if (fsync(fd_.Get()) != 0) return LastSystemError("flush");
    return {};
  }

  Error Close() override {
    if (close(fd_.Release()) != 0) return LastSystemError("close");
    return {};
  }

 private:
  UniqueDescriptor fd_;
};

class PosixFileSystem final : public FileSystem {
 public:
  Error CheckReplaceable(const std::string& path) override {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return {};  // missing: creating it decides
    if (S_ISDIR(info.st_mode)) return SystemError("replace " + path, EISDIR);
    // A rename would replace a file the user may not write; opening it
    // asks the same question the kernel would ask of a writer (and, unlike
    // access(), also refuses root an immutable file).
    const UniqueDescriptor fd(open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd) return LastSystemError("replace " + path);
    return {};
  }

  // Held by an flock on its descriptor from the moment it is made, which
  // the kernel drops when the writer closes it or is killed. A sweep may
  // open and lock it between the two steps; it is then gone or going, and
  // the name counts as taken.
  NewFile CreateNew(const std::string& path) override {
    NewFile made;
    UniqueDescriptor fd(open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!fd) {
      made.nameTaken = errno == EEXIST;
      made.error = LastSystemError("create " + path);
      return made;
    }
    if (flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) {
      made.nameTaken = errno == EWOULDBLOCK;
      made.error = made.nameTaken ? SystemError("create " + path, EEXIST)
                                  : LastSystemError("create " + path);
      return made;
    }
    if (!StillNamed(path, fd.Get())) {
      made.nameTaken = true;
      made.error = SystemError("create " + path, EEXIST);
      return made;
    }
    made.file = std::make_unique<PosixNewFile>(std::move(fd));
    return made;
  }

  Error Replace(const std::string& from, const std::string& to) override {
    return ReplaceKeepingAttributes(from, to);
  }

  Error FinalTarget(const std::string& path, std::string& target, UnfollowedLink& stop) override {
    if (!FollowLinks(path, target, stop)) return LastSystemError("follow " + path);
    return {};
  }

  void Remove(const std::string& path) override { unlink(path.c_str()); }

  // Only a plain file that nobody holds: locked first, and removed only
  // while the name is still the file locked. (A writer's name is never
  // made again while its file has it, so it cannot change in between.)
  void RemoveLeftover(const std::string& path) override {
    struct stat seen {};
    if (lstat(path.c_str(), &seen) != 0 || !S_ISREG(seen.st_mode)) return;  // never opened
    UniqueDescriptor fd(open(path.c_str(), O_RDONLY | LeftoverFlags));
    if (!fd && errno == EACCES) fd.Reset(open(path.c_str(), O_WRONLY | LeftoverFlags));
    struct stat info {};
    if (fd && fstat(fd.Get(), &info) == 0 && S_ISREG(info.st_mode) &&
        flock(fd.Get(), LOCK_EX | LOCK_NB) == 0 && StillNamed(path, fd.Get())) {
      unlink(path.c_str());
    }
  }

  PathKind KindOf(const std::string& path) override {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return PathKind::Missing;
    return S_ISDIR(info.st_mode) ? PathKind::Directory : PathKind::File;
  }

  Error ListDirectory(const std::string& directory, std::vector<std::string>& names) override;
};

Error PosixFileSystem::ListDirectory(const std::string& directory,
                                     std::vector<std::string>& names) {
  // Spelled as the files in it are, so that "" is the root here too.
  DIR* listing = opendir(FilePathIn(directory, ".").c_str());
  if (listing == nullptr) return LastSystemError("list " + directory);
  for (;;) {
    errno = 0;
    const dirent* entry = readdir(listing);
    if (entry == nullptr) break;
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
      names.emplace_back(entry->d_name);
    }
  }
  const int error = errno;
  closedir(listing);
  if (error != 0) return SystemError("list " + directory, static_cast<std::uint32_t>(error));
  return {};
}

}  // namespace

FileSystem& SystemFileSystem() {
  static PosixFileSystem files;
  return files;
}

}  // namespace halvex

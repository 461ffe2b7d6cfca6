#include "kept_metadata_posix.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/xattr.h>
#endif

#include <cerrno>
#include <cstring>
#include <string>

#include "descriptor_posix.h"
#include "posix_acl.h"

namespace halvex {

namespace {

// The name `name` in the directory open as `directory`, as a path the
// calls that take only a path (the extended attributes' l*xattr) read the
// same file through: the held directory by the kernel's own link to the
// descriptor, and `name` in it not followed. Where /proc is not there,
// `shown`, the file's path, which is all there is.
std::string NameInHeldDirectory(int directory, const std::string& name, const std::string& shown) {
  const std::string held = "/proc/self/fd/" + std::to_string(directory);
  struct stat info {};
  if (stat(held.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return held + "/" + name;
  return shown;
}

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
bool KeepTargetAttributes(int directory, const std::string& targetName,
                          const std::string& temporary, const std::string& shownTarget) {
  struct stat old {};
  // No file there (or something the move will say why it cannot replace,
  // or a link put there meanwhile, which the move replaces): nothing of a
  // file's to keep.
  if (fstatat(directory, targetName.c_str(), &old, AT_SYMLINK_NOFOLLOW) != 0 ||
      !S_ISREG(old.st_mode)) {
    return true;
  }
  const std::string target = NameInHeldDirectory(directory, targetName, shownTarget);
  const UniqueDescriptor file(
      openat(directory, temporary.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY));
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

}  // namespace

// POSIX rename has no passing sharing errors: it either works or fails.
Error ReplaceKeepingAttributes(int directory, const std::string& temporary,
                               const std::string& target, const std::string& shownTarget) {
  if (!KeepTargetAttributes(directory, target, temporary, shownTarget) ||
      renameat(directory, temporary.c_str(), directory, target.c_str()) != 0) {
    return LastSystemError("replace " + shownTarget);
  }
  return {};
}

}  // namespace halvex

#include "platform/posix/kept_metadata_posix.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/xattr.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/posix/descriptor_posix.h"
#include "platform/posix/held_directory_posix.h"
#include "platform/posix/posix_acl.h"

namespace halvex {

namespace {

// The umask, read without changing it where the system shows it
// (/proc/self/status, Linux 4.7 and later). Elsewhere it can only be read
// by setting it and setting it back, which another thread's create could
// meet half-way: the installer has only the one thread.
mode_t CurrentUmask() {
  if (FILE* status = std::fopen("/proc/self/status", "re")) {
    char line[256];
    unsigned mask = 0;
    bool found = false;
    while (!found && std::fgets(line, sizeof line, status)) {
      found = std::sscanf(line, "Umask: %o", &mask) == 1;
    }
    std::fclose(status);
    if (found) return static_cast<mode_t>(mask & 0777);
  }
  const mode_t mask = umask(077);
  umask(mask);
  return mask;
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

// The old POSIX access ACL where there was one, else the old mode, on
// `fd`, in that order: setting the list sets the mode's bits with it (the
// group bits become its mask), whereas a mode set first would, until the
// list came, give the owning group the mask's rights instead of its own
// entry. The ACL is read by its name, so that an attribute list too long
// to read does not lose it. Where the old group could not be kept
// (`groupKept` false), the owning group is another one, and gets no more
// than the old file gave everyone else (NarrowedForAnotherGroup). Where
// the list cannot be set, the mode is narrowed so that nobody gains what
// the list held back (ModeWithoutAccessAcl). Returns true, or false with
// errno set.
bool KeepAccess(const std::string& target, int fd, mode_t mode, bool groupKept,
                const MetadataCalls& calls) {
  std::string acl;
  if (!ReadAttribute(target, AccessAclAttribute, acl)) {
    if (errno != ENODATA && errno != ENOTSUP) return false;
    // None on the old file: none on the new one either, whatever the
    // directory's default ACL gave it (removed before the mode is set, so
    // that the mode is the owning group's own and not a mask).
    if (calls.removeAttribute(fd, AccessAclAttribute) != 0 && errno != ENODATA &&
        errno != ENOTSUP) {
      return false;
    }
    return calls.changeMode(fd, groupKept ? mode : NarrowedForAnotherGroup(mode)) == 0;
  }
  // A list that cannot be read cannot be narrowed either: it is not set.
  const bool settable = groupKept || AclForAnotherGroup(acl);
  if (settable && calls.setAttribute(fd, AccessAclAttribute, acl.data(), acl.size(), 0) == 0) {
    return true;  // the mode's bits with it
  }
  if (settable && !MayGoWithout(errno)) return false;
  if (calls.removeAttribute(fd, AccessAclAttribute) != 0 && errno != ENODATA && errno != ENOTSUP) {
    return false;
  }
  return calls.changeMode(fd, ModeWithoutAccessAcl(mode, acl)) == 0;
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
// The mode a plain create in `directory` would have given the file: what
// the directory's default ACL allows of 0666, or else 0666 without the
// umask.
mode_t PlainCreateMode(const std::string& directory) {
  std::string defaults;
  mode_t mode = 0;
  // "/." so that a directory reached through a link is the one read.
  if (ReadAttribute(directory + "/.", DefaultAclAttribute, defaults) &&
      ModeFromDefaultAcl(defaults, 0666, mode)) {
    return mode;
  }
  return 0666 & ~CurrentUmask();
}
#else
bool KeepAccess(const std::string&, int fd, mode_t mode, bool groupKept,
                const MetadataCalls& calls) {
  return calls.changeMode(fd, groupKept ? mode : NarrowedForAnotherGroup(mode)) == 0;
}
bool KeepExtendedAttributes(const std::string&, int) { return true; }
mode_t PlainCreateMode(const std::string&) { return 0666 & ~CurrentUmask(); }
#endif

// The temporary file was made 0600, so that nobody could open it while it
// was written; now that it is, it gets what the old file had, or, for a
// file that is new, the mode a plain create would have given it. Returns
// true, or false with errno set. `temporary` and `targetName` are names in
// the directory open as `directory`, which `held` reaches by path.
bool KeepTargetAttributes(int directory, const std::string& held, int written,
                          const std::string& targetName, const std::string& temporary,
                          const MetadataCalls& calls) {
  // The writer's own descriptor where it shows one: the file it wrote,
  // whatever has the name now, and no second open.
  const UniqueDescriptor byName(
      written >= 0
          ? -1
          : openat(directory, temporary.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY));
  if (written < 0 && !byName) return false;
  const int fd = written >= 0 ? written : byName.Get();
  struct stat old {};
  // No file there (or something the move will say why it cannot replace,
  // or a link put there meanwhile, which the move replaces): nothing of a
  // file's to keep, and the new one is as any new file.
  if (fstatat(directory, targetName.c_str(), &old, AT_SYMLINK_NOFOLLOW) != 0 ||
      !S_ISREG(old.st_mode)) {
    return calls.changeMode(fd, PlainCreateMode(held)) == 0;
  }
  const std::string target = held + "/" + targetName;
  // Owner and group first, while the file still lets nobody else in:
  // whether the group could be kept decides how far the mode is narrowed,
  // and a group changed after the mode would hand the old group's bits,
  // for that moment, to the group the file was made with. Only root may
  // give a file away; a member of the old group may still set that.
  if (calls.changeOwner(fd, old.st_uid, old.st_gid) != 0 &&
      calls.changeOwner(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
    // Not permitted: the file stays this process's own, in its group.
  }
  struct stat now {};
  if (fstat(fd, &now) != 0) return false;
  // The permission bits alone: set-id and sticky bits mean nothing on a
  // text file, and a set-id bit must not pass to a file of another owner.
  // fchmod sets them exactly, whatever the umask.
  return KeepAccess(target, fd, old.st_mode & 0777, now.st_gid == old.st_gid, calls) &&
         KeepExtendedAttributes(target, fd);
}

}  // namespace

// POSIX rename has no passing sharing errors: it either works or fails.
Error ReplaceKeepingMetadata(int directory, const std::string& reachedAs, int written,
                             const std::string& temporary, const std::string& target,
                             const std::string& shownTarget, const MetadataCalls& calls) {
  if (!KeepTargetAttributes(directory, reachedAs, written, target, temporary, calls) ||
      renameat(directory, temporary.c_str(), directory, target.c_str()) != 0) {
    return LastSystemError("replace " + shownTarget);
  }
  return {};
}

}  // namespace halvex

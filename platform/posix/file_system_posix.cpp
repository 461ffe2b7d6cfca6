#include "platform.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/xattr.h>
#endif

#include <cerrno>
#include <climits>
#include <cstring>

#include "descriptor_posix.h"
#include "lock_file.h"

namespace halvex {

namespace {

// The last step of writing a file, the written temporary file taking the
// target's place, keeps what was set on the old one.

#ifdef __linux__
// A failure to set one attribute that leaves the file as any new file is:
// one this process may not set (security.*, trusted.*), or one the file
// system does not take.
bool MayGoWithout(int error) { return error == EPERM || error == ENOTSUP || error == EACCES; }

// The extended attributes of `target` (POSIX ACLs among them) on `fd`.
// Returns true, or false with errno set.
bool KeepExtendedAttributes(const std::string& target, int fd) {
  std::string names;
  for (;;) {
    const ssize_t size = listxattr(target.c_str(), nullptr, 0);
    if (size < 0) return errno == ENOTSUP;  // a file system without them
    names.resize(static_cast<std::size_t>(size));
    const ssize_t got = listxattr(target.c_str(), names.data(), names.size());
    if (got >= 0) {
      names.resize(static_cast<std::size_t>(got));
      break;
    }
    if (errno != ERANGE) return false;  // grown meanwhile: ask again
  }
  std::string value;
  for (std::size_t at = 0; at < names.size(); at += std::strlen(names.c_str() + at) + 1) {
    const char* name = names.c_str() + at;
    ssize_t size = getxattr(target.c_str(), name, nullptr, 0);
    if (size >= 0) {
      value.resize(static_cast<std::size_t>(size));
      size = getxattr(target.c_str(), name, value.data(), value.size());
    }
    if (size < 0) {
      if (errno == ENODATA) continue;  // gone meanwhile
      return false;
    }
    if (fsetxattr(fd, name, value.data(), static_cast<std::size_t>(size), 0) != 0 &&
        !MayGoWithout(errno)) {
      return false;
    }
  }
  return true;
}
#else
bool KeepExtendedAttributes(const std::string&, int) { return true; }
#endif

// Returns true, or false with errno set.
bool KeepTargetAttributes(const std::string& target, const std::string& temporary) {
  struct stat old {};
  if (stat(target.c_str(), &old) != 0) return true;  // no target, or the move will say why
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
  // The extended attributes last: an ACL among them sets the mode's group
  // bits as they were.
  return fchmod(fd, old.st_mode & 0777) == 0 && KeepExtendedAttributes(target, fd);
}

// Where a chain of symbolic links at `path` ends (a name that is no link,
// which need not exist). Returns true, or false with errno set.
bool FollowLinks(const std::string& path, std::string& target) {
  target = path;
  for (int hops = 0;; ++hops) {
    struct stat info {};
    if (lstat(target.c_str(), &info) != 0) return errno == ENOENT;
    if (!S_ISLNK(info.st_mode)) return true;
    if (hops == 40) {  // as the kernel counts, before it says ELOOP
      errno = ELOOP;
      return false;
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

  Error CreateNew(const std::string& path, Handle& handle, bool& taken) override {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    taken = fd < 0 && errno == EEXIST;
    if (taken) return {};
    if (fd < 0) return LastSystemError("create " + path);
    handle = fd;
    return {};
  }

  Error Write(Handle handle, std::string_view bytes) override {
    while (!bytes.empty()) {
      const ssize_t written = write(static_cast<int>(handle), bytes.data(), bytes.size());
      if (written < 0) {
        if (errno == EINTR) continue;
        return LastSystemError("write");
      }
      bytes.remove_prefix(static_cast<size_t>(written));
    }
    return {};
  }

  Error Flush(Handle handle) override {
    if (fsync(static_cast<int>(handle)) != 0) return LastSystemError("flush");
    return {};
  }

  Error Close(Handle handle) override {
    if (close(static_cast<int>(handle)) != 0) return LastSystemError("close");
    return {};
  }

  Error Replace(const std::string& from, const std::string& to) override {
    return ReplaceKeepingAttributes(from, to);
  }

  Error FinalTarget(const std::string& path, std::string& target) override {
    if (!FollowLinks(path, target)) return LastSystemError("follow " + path);
    return {};
  }

  void Remove(const std::string& path) override { unlink(path.c_str()); }

  PathKind KindOf(const std::string& path) override {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return PathKind::Missing;
    return S_ISDIR(info.st_mode) ? PathKind::Directory : PathKind::File;
  }

  Error ListDirectory(const std::string& directory, std::vector<std::string>& names) override;

  LockStatus TryLock(const std::string& path, Handle& handle, Error& failure) override {
    return TryLockFile(path, handle, failure);
  }
  void ReleaseLock(const std::string& path, Handle handle) override {
    ReleaseLockFile(path, handle);
  }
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

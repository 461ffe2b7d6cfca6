#include "platform.h"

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
#include "directory_listing.h"
#include "followed_links_posix.h"
#include "kept_metadata_posix.h"

namespace halvex {

namespace {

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
  // Made 0600, whatever the umask, so that nobody else can open it while
  // it is written; it gets its mode when it replaces the old file.
  NewFile CreateNew(const std::string& path) override {
    NewFile made;
    UniqueDescriptor fd(
        open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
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

  Error Replace(WritableFile&, const std::string& from, const std::string& to) override {
    return ReplaceKeepingAttributes(from, to);
  }

  Result<LinkTarget> FinalTarget(const std::string& path) override {
    Result<LinkTarget> found;
    if (!FollowLinks(path, found.value.target, found.value.stop)) {
      found.error = LastSystemError("follow " + path);
    }
    return found;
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

  Result<std::vector<std::string>> ListDirectory(const std::string& directory) override {
    return ListDirectoryNames(directory);
  }
};

}  // namespace

FileSystem& SystemFileSystem() {
  static PosixFileSystem files;
  return files;
}

}  // namespace halvex

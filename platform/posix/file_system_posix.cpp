#include "platform/platform.h"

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

#include "platform/posix/descriptor_posix.h"
#include "platform/posix/directory_listing_posix.h"
#include "platform/posix/followed_links_posix.h"
#include "platform/posix/held_directory_posix.h"
#include "platform/posix/kept_metadata_posix.h"

namespace halvex {

namespace {

// Whether `name` in `directory` still names the file open as `fd`.
bool StillNamed(int directory, const std::string& name, int fd) {
  struct stat opened {
  }, named{};
  return fstat(fd, &opened) == 0 &&
         fstatat(directory, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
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

  std::intptr_t SystemHandle() const override { return fd_ ? fd_.Get() : NoSystemHandle; }

 private:
  UniqueDescriptor fd_;
};

class PosixFileSystem final : public FileSystem {
 public:
  Result<std::unique_ptr<HeldDirectory>> OpenDirectory(const std::string& path) override {
    Result<std::unique_ptr<HeldDirectory>> opened;
    UnfollowedLink stop;
    if (!OpenDirectoryWay(path, opened.value, stop)) {
      opened.error = LastSystemError("open " + path);
    } else if (stop.reason != UnfollowedLink::Reason::None) {
      opened.error = Error::LinkNotFollowed(std::move(stop));
    }
    return opened;
  }

  Result<FileWay> FinalTarget(HeldDirectory& directory, const std::string& name) override {
    Result<FileWay> found;
    UnfollowedLink stop;
    if (!FollowLinks(directory, name, found.value, stop)) {
      found.error = LastSystemError("follow " + directory.PathOf(name));
    } else if (stop.reason != UnfollowedLink::Reason::None) {
      found.error = Error::LinkNotFollowed(std::move(stop));
    }
    return found;
  }

  // Looked at without following the name, and opened only where it is a
  // regular file, with O_NOFOLLOW, and then checked to be the file looked
  // at: a link, FIFO or device put at the name meanwhile is never opened.
  Error CheckReplaceable(HeldDirectory& directory, const std::string& name) override {
    const int at = DescriptorOf(directory);
    const std::string path = directory.PathOf(name);
    struct stat info {};
    if (fstatat(at, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
      return {};  // missing: creating it decides
    }
    if (S_ISDIR(info.st_mode)) return SystemError("replace " + path, EISDIR);
    if (S_ISLNK(info.st_mode)) return SystemError("replace " + path, ELOOP);
    // What opening a FIFO without a reader says; a device is not opened.
    if (!S_ISREG(info.st_mode)) return SystemError("replace " + path, ENXIO);
    // A rename would replace a file the user may not write; opening it
    // asks the same question the kernel would ask of a writer (and, unlike
    // access(), also refuses root an immutable file).
    const UniqueDescriptor fd(
        openat(at, name.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW));
    if (!fd) return LastSystemError("replace " + path);
    struct stat opened {};
    if (fstat(fd.Get(), &opened) != 0) return LastSystemError("replace " + path);
    if (!S_ISREG(opened.st_mode)) return SystemError("replace " + path, ENXIO);
    return {};
  }

  // Held by an flock on its descriptor from the moment it is made, which
  // the kernel drops when the writer closes it or is killed. A sweep may
  // open and lock it between the two steps; it is then gone or going, and
  // the name counts as taken.
  // Made 0600, whatever the umask, so that nobody else can open it while
  // it is written; it gets its mode when it replaces the old file.
  Result<std::unique_ptr<WritableFile>> CreateNew(HeldDirectory& directory,
                                                  const std::string& name) override {
    const int at = DescriptorOf(directory);
    const std::string path = directory.PathOf(name);
    UniqueDescriptor fd(
        openat(at, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd) {
      const bool taken = errno == EEXIST;
      Error error = LastSystemError("create " + path);
      return {nullptr, taken ? Error::NameTaken(std::move(error)) : std::move(error)};
    }
    if (flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) {
      if (errno != EWOULDBLOCK) return {nullptr, LastSystemError("create " + path)};
      return {nullptr, Error::NameTaken(SystemError("create " + path, EEXIST))};
    }
    if (!StillNamed(at, name, fd.Get())) {
      return {nullptr, Error::NameTaken(SystemError("create " + path, EEXIST))};
    }
    return {std::make_unique<PosixNewFile>(std::move(fd)), {}};
  }

  Error Replace(WritableFile& file, HeldDirectory& directory, const std::string& from,
                const std::string& to) override {
    const std::intptr_t written = file.SystemHandle();
    return ReplaceKeepingMetadata(
        DescriptorOf(directory), ReachedAs(directory),
        written == WritableFile::NoSystemHandle ? -1 : static_cast<int>(written), from, to,
        directory.PathOf(to));
  }

  void Remove(HeldDirectory& directory, const std::string& name) override {
    unlinkat(DescriptorOf(directory), name.c_str(), 0);
  }

  // Only a plain file that nobody holds: locked first, and removed only
  // while the name is still the file locked. (A writer's name is never
  // made again while its file has it, so it cannot change in between.)
  void RemoveLeftover(HeldDirectory& directory, const std::string& name) override {
    const int at = DescriptorOf(directory);
    struct stat seen {};
    if (fstatat(at, name.c_str(), &seen, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(seen.st_mode)) {
      return;  // never opened
    }
    UniqueDescriptor fd(openat(at, name.c_str(), O_RDONLY | LeftoverFlags));
    if (!fd && errno == EACCES) fd.Reset(openat(at, name.c_str(), O_WRONLY | LeftoverFlags));
    struct stat info {};
    if (fd && fstat(fd.Get(), &info) == 0 && S_ISREG(info.st_mode) &&
        flock(fd.Get(), LOCK_EX | LOCK_NB) == 0 && StillNamed(at, name, fd.Get())) {
      unlinkat(at, name.c_str(), 0);
    }
  }

  Result<std::vector<std::string>> ListDirectory(HeldDirectory& directory) override {
    return ListDirectoryNames(DescriptorOf(directory), directory.Path());
  }

  PathKind KindOf(const std::string& path) override {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return PathKind::Missing;
    return S_ISDIR(info.st_mode) ? PathKind::Directory : PathKind::File;
  }
};

}  // namespace

FileSystem& SystemFileSystem() {
  static PosixFileSystem files;
  return files;
}

}  // namespace halvex

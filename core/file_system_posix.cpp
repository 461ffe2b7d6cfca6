#include "file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "file_replacement.h"

namespace halvex {

namespace {

class PosixFileSystem final : public FileSystem {
 public:
  Error CheckReplaceable(const std::string& path) override {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return {};  // missing: creating it decides
    if (S_ISDIR(info.st_mode)) return SystemError("replace " + path, EISDIR);
    // A rename would replace a file the user may not write; opening it
    // asks the same question the kernel would ask of a writer (and, unlike
    // access(), also refuses root an immutable file).
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return LastSystemError("replace " + path);
    close(fd);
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

  void Remove(const std::string& path) override { unlink(path.c_str()); }
};

}  // namespace

FileSystem& SystemFileSystem() {
  static PosixFileSystem files;
  return files;
}

PathKind KindOfPath(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return PathKind::Missing;
  return S_ISDIR(info.st_mode) ? PathKind::Directory : PathKind::File;
}

}  // namespace halvex

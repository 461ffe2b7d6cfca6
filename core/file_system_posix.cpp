#include "file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "file_replacement.h"
#include "system_error.h"

namespace halvex {

namespace {

class PosixFileSystem final : public FileSystem {
 public:
  void CheckReplaceable(const std::string& path) override {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return;  // missing: creating it decides
    if (S_ISDIR(info.st_mode)) ThrowSystemError("replace " + path, EISDIR);
    // A rename would replace a file the user may not write; opening it
    // asks the same question the kernel would ask of a writer (and, unlike
    // access(), also refuses root an immutable file).
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) ThrowLastSystemError("replace " + path);
    close(fd);
  }

  bool CreateNew(const std::string& path, Handle& handle) override {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) return false;
      ThrowLastSystemError("create " + path);
    }
    handle = fd;
    return true;
  }

  void Write(Handle handle, std::string_view bytes) override {
    while (!bytes.empty()) {
      const ssize_t written = write(static_cast<int>(handle), bytes.data(), bytes.size());
      if (written < 0) {
        if (errno == EINTR) continue;
        ThrowLastSystemError("write");
      }
      bytes.remove_prefix(static_cast<size_t>(written));
    }
  }

  void Flush(Handle handle) override {
    if (fsync(static_cast<int>(handle)) != 0) ThrowLastSystemError("flush");
  }

  void Close(Handle handle) override {
    if (close(static_cast<int>(handle)) != 0) ThrowLastSystemError("close");
  }

  void Replace(const std::string& from, const std::string& to) override {
    std::uint32_t error = KeepTargetAttributes(to, from);
    if (error == 0) error = MoveOver(from, to);
    if (error != 0) ThrowSystemError("replace " + to, error);
  }

  void Remove(const std::string& path) noexcept override { unlink(path.c_str()); }
};

}  // namespace

FileSystem& SystemFileSystem() {
  static PosixFileSystem files;
  return files;
}

}  // namespace halvex

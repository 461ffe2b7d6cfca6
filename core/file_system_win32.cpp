#include "file_system.h"

#include <windows.h>

#include "file_replacement.h"
#include "long_path_win32.h"
#include "system_error.h"

namespace halvex {

namespace {

HANDLE ToHandle(FileSystem::Handle handle) { return reinterpret_cast<HANDLE>(handle); }

class Win32FileSystem final : public FileSystem {
 public:
  void CheckReplaceable(const std::string& path) override {
    const DWORD attributes = GetFileAttributesW(Win32Path(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return;  // missing: creating it decides
    if (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) {
      // What opening it for writing would report on Windows.
      ThrowSystemError("replace " + path, ERROR_ACCESS_DENIED);
    }
  }

  bool CreateNew(const std::string& path, Handle& handle) override {
    HANDLE file = CreateFileW(Win32Path(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) return false;
      ThrowSystemError("create " + path, error);
    }
    handle = reinterpret_cast<Handle>(file);
    return true;
  }

  void Write(Handle handle, std::string_view bytes) override {
    while (!bytes.empty()) {
      DWORD written = 0;
      const DWORD chunk = bytes.size() > 0x10000000u ? 0x10000000u : static_cast<DWORD>(bytes.size());
      if (!WriteFile(ToHandle(handle), bytes.data(), chunk, &written, nullptr)) {
        ThrowLastSystemError("write");
      }
      bytes.remove_prefix(written);
    }
  }

  void Flush(Handle handle) override {
    if (!FlushFileBuffers(ToHandle(handle))) ThrowLastSystemError("flush");
  }

  void Close(Handle handle) override {
    if (!CloseHandle(ToHandle(handle))) ThrowLastSystemError("close");
  }

  void Replace(const std::string& from, const std::string& to) override {
    std::uint32_t error = KeepTargetAttributes(to, from);
    if (error == 0) error = MoveOver(from, to);
    if (error != 0) ThrowSystemError("replace " + to, error);
  }

  void Remove(const std::string& path) noexcept override {
    try {
      DeleteFileW(Win32Path(path).c_str());
    } catch (...) {
    }
  }
};

}  // namespace

FileSystem& SystemFileSystem() {
  static Win32FileSystem files;
  return files;
}

}  // namespace halvex

#include "file_system.h"

#include <windows.h>

#include "utf16_win32.h"

namespace halvex {

namespace {

// The path as Win32 should see it. Paths that fit MAX_PATH go exactly as
// typed, so Windows' usual handling of them applies; longer ones go in the
// extended-length form of their full path, which also resolves a relative
// directory against the current one.
std::wstring Win32Path(const std::string& path) {
  std::wstring typed = ToUtf16(path);
  const DWORD needed = GetFullPathNameW(typed.c_str(), 0, nullptr, nullptr);
  if (needed < MAX_PATH) return typed;
  std::wstring full(needed, L'\0');
  const DWORD length = GetFullPathNameW(typed.c_str(), needed, full.data(), nullptr);
  if (length == 0 || length >= needed) return typed;
  full.resize(length);
  if (full.rfind(L"\\\\?\\", 0) == 0) return full;
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

HANDLE ToHandle(FileSystem::Handle handle) { return reinterpret_cast<HANDLE>(handle); }

class Win32FileSystem final : public FileSystem {
 public:
  Error CheckReplaceable(const std::string& path) override {
    const DWORD attributes = GetFileAttributesW(Win32Path(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return {};  // missing: creating it decides
    if (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) {
      // What opening it for writing would report on Windows.
      return SystemError("replace " + path, ERROR_ACCESS_DENIED);
    }
    return {};
  }

  Error CreateNew(const std::string& path, Handle& handle, bool& taken) override {
    HANDLE file = CreateFileW(Win32Path(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    taken = false;
    if (file == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      taken = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
      if (taken) return {};
      return SystemError("create " + path, error);
    }
    handle = reinterpret_cast<Handle>(file);
    return {};
  }

  Error Write(Handle handle, std::string_view bytes) override {
    while (!bytes.empty()) {
      DWORD written = 0;
      const DWORD chunk = bytes.size() > 0x10000000u ? 0x10000000u : static_cast<DWORD>(bytes.size());
      if (!WriteFile(ToHandle(handle), bytes.data(), chunk, &written, nullptr)) {
        return LastSystemError("write");
      }
      bytes.remove_prefix(written);
    }
    return {};
  }

  Error Flush(Handle handle) override {
    if (!FlushFileBuffers(ToHandle(handle))) return LastSystemError("flush");
    return {};
  }

  Error Close(Handle handle) override {
    if (!CloseHandle(ToHandle(handle))) return LastSystemError("close");
    return {};
  }

  Error Replace(const std::string& from, const std::string& to) override {
    if (!MoveFileExW(Win32Path(from).c_str(), Win32Path(to).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return LastSystemError("replace " + to);
    }
    return {};
  }

  void Remove(const std::string& path) override { DeleteFileW(Win32Path(path).c_str()); }
};

}  // namespace

FileSystem& SystemFileSystem() {
  static Win32FileSystem files;
  return files;
}

PathKind KindOfPath(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(Win32Path(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return PathKind::Missing;
  return attributes & FILE_ATTRIBUTE_DIRECTORY ? PathKind::Directory : PathKind::File;
}

}  // namespace halvex

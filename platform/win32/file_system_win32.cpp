#include "platform.h"

#include <windows.h>

#include "handles_win32.h"
#include "lock_file.h"
#include "long_path_win32.h"
#include "utf16_win32.h"

namespace halvex {

namespace {

// The last step of writing a file, the written temporary file taking the
// target's place, keeps what was set on the old one: these attributes.
constexpr DWORD KeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                 FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

constexpr std::uint64_t SharingPatienceMilliseconds = 2000;
constexpr std::uint32_t RetryPauseMilliseconds = 20;

// An error that someone else's open handle may cause and soon end. Access
// denied is also the lasting answer for a read-only target or a directory,
// which waiting cannot change.
bool MayPass(DWORD error, const std::wstring& target) {
  if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) return true;
  if (error != ERROR_ACCESS_DENIED) return false;
  const DWORD attributes = GetFileAttributesW(target.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) == 0;
}

// Returns true, or false with the system's last error set.
bool KeepTargetAttributes(const std::wstring& target, const std::wstring& temporary) {
  const DWORD old = GetFileAttributesW(target.c_str());
  if (old == INVALID_FILE_ATTRIBUTES) return true;  // no target, or the move will say why
  const DWORD current = GetFileAttributesW(temporary.c_str());
  if (current == INVALID_FILE_ATTRIBUTES) return false;
  DWORD wanted = (current & ~(KeptAttributes | FILE_ATTRIBUTE_NORMAL)) | (old & KeptAttributes);
  if (wanted == 0) wanted = FILE_ATTRIBUTE_NORMAL;  // "none" has a name of its own
  return wanted == current || SetFileAttributesW(temporary.c_str(), wanted);
}

Error ReplaceKeepingAttributes(const std::string& temporary, const std::string& target) {
  const std::wstring from = Win32Path(temporary);
  const std::wstring to = Win32Path(target);
  if (!KeepTargetAttributes(to, from)) return LastSystemError("replace " + target);
  const std::uint64_t deadline = MonotonicMilliseconds() + SharingPatienceMilliseconds;
  for (;;) {
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return {};
    }
    const DWORD error = GetLastError();
    if (!MayPass(error, to) || MonotonicMilliseconds() >= deadline) {
      return SystemError("replace " + target, error);
    }
    SleepMilliseconds(RetryPauseMilliseconds);
  }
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
    return ReplaceKeepingAttributes(from, to);
  }

  void Remove(const std::string& path) override { DeleteFileW(Win32Path(path).c_str()); }

  PathKind KindOf(const std::string& path) override {
    const DWORD attributes = GetFileAttributesW(Win32Path(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return PathKind::Missing;
    return attributes & FILE_ATTRIBUTE_DIRECTORY ? PathKind::Directory : PathKind::File;
  }

  Error ListDirectory(const std::string& directory, std::vector<std::string>& names) override;

  LockStatus TryLock(const std::string& path, Handle& handle, Error& failure) override {
    return TryLockFile(path, handle, failure);
  }
  void ReleaseLock(const std::string& path, Handle handle) override { ReleaseLockFile(path, handle); }
};

Error Win32FileSystem::ListDirectory(const std::string& directory, std::vector<std::string>& names) {
  WIN32_FIND_DATAW entry{};
  const UniqueFindHandle search(
      FindFirstFileW(Win32Path(FilePathIn(directory, "*")).c_str(), &entry));
  if (!search) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) return {};  // nothing there
    return SystemError("list " + directory, error);
  }
  do {
    const wchar_t* name = entry.cFileName;
    if (wcscmp(name, L".") != 0 && wcscmp(name, L"..") != 0) names.push_back(FromUtf16(name));
  } while (FindNextFileW(search.Get(), &entry));
  const DWORD error = GetLastError();
  if (error != ERROR_NO_MORE_FILES) return SystemError("list " + directory, error);
  return {};
}

}  // namespace

FileSystem& SystemFileSystem() {
  static Win32FileSystem files;
  return files;
}

}  // namespace halvex

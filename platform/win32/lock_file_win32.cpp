#include <windows.h>

#include "lock_file.h"
#include "long_path_win32.h"

namespace halvex {

namespace {

// Access denied on a lock file that exists and is neither read-only nor a
// directory: its last holder has closed it, and it waits to be deleted
// until someone who opened it with delete sharing (an indexer, say) lets
// go too. As good as held, for a moment.
bool BeingDeleted(DWORD error, const std::wstring& path) {
  if (error != ERROR_ACCESS_DENIED) return false;
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) == 0;
}

}  // namespace

// Opened with no sharing, so that a second opener gets a sharing
// violation; deleted on close, which the system does for a killed holder
// too. OPEN_ALWAYS also takes over a file that a crash of the whole
// machine left behind.
LockStatus TryLockFile(const std::string& path, FileSystem::Handle& handle, Error& failure) {
  const std::wstring name = Win32Path(path);
  const HANDLE file = CreateFileW(name.c_str(), GENERIC_READ | DELETE, 0, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    handle = reinterpret_cast<FileSystem::Handle>(file);
    return LockStatus::Taken;
  }
  const DWORD error = GetLastError();
  if (error == ERROR_SHARING_VIOLATION || BeingDeleted(error, name)) {
    return LockStatus::Held;
  }
  failure = SystemError("lock " + path, error);
  return LockStatus::Failed;
}

void ReleaseLockFile(const std::string&, FileSystem::Handle handle) {
  CloseHandle(reinterpret_cast<HANDLE>(handle));
}

}  // namespace halvex

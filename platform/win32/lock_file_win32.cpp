#include <windows.h>

#include "handles_win32.h"
#include "lock_file.h"
#include "long_path_win32.h"
#include "passing_denial_win32.h"

namespace halvex {

namespace {

LockStatus Failed(const std::string& path, DWORD error, Error& failure) {
  failure = SystemError("lock " + path, error);
  return LockStatus::Failed;
}

LockStatus InTheWay(const char* what, Error& failure) {
  failure = Error::Refusal(what);
  return LockStatus::InTheWay;
}

// What has the lock file's name but is no lock file of an installation, or
// null for an empty, plain, writable file, which is one.
const char* Obstacle(DWORD attributes, ULONGLONG size) {
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return "a link";
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return "a directory";
  if (attributes & FILE_ATTRIBUTE_READONLY) return "a read-only file";
  if (size != 0) return "a file that is not empty";
  return nullptr;
}

// Neither handle below is inheritable (no security attributes), so the
// started build holds no lock.
constexpr DWORD LockAccess = GENERIC_READ | DELETE;

}  // namespace

// Opened with no sharing, so that a second opener gets a sharing
// violation, and deleted once closed, which the system does for a killed
// holder too. A file that is there already (a crash of the whole machine
// left it, or it is the user's) is first opened as it is, never deleted on
// close: only an empty plain file is taken over, and only then marked for
// deletion, while no one else can open it.
LockStatus TryLockFile(const std::string& path, FileSystem::Handle& handle, Error& failure) {
  const std::wstring name = Win32Path(path);
  for (;;) {
    UniqueFileHandle created(CreateFileW(name.c_str(), LockAccess, 0, nullptr, CREATE_NEW,
                                         FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE,
                                         nullptr));
    if (created) {
      handle = reinterpret_cast<FileSystem::Handle>(created.Release());
      return LockStatus::Taken;
    }
    const DWORD createError = GetLastError();
    DWORD error = createError;
    // Access denied on a plain lock file: its last holder has closed it,
    // and it waits to be deleted until someone who opened it with delete
    // sharing (an indexer, say) lets go too. As good as held, for a moment.
    if (error == ERROR_SHARING_VIOLATION || DeniedOnlyForNow(error, name)) return LockStatus::Held;
    // (A directory of that name may also answer access denied.)
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS &&
        error != ERROR_ACCESS_DENIED) {
      return Failed(path, error, failure);
    }

    // Looked at before it is opened, so that a directory or a link is
    // never opened, let alone followed.
    WIN32_FILE_ATTRIBUTE_DATA seen{};
    if (!GetFileAttributesExW(name.c_str(), GetFileExInfoStandard, &seen)) {
      error = GetLastError();
      if (createError == ERROR_ACCESS_DENIED) return Failed(path, createError, failure);
      if (error == ERROR_FILE_NOT_FOUND) continue;  // its holder has just let go
      return Failed(path, error, failure);
    }
    const ULONGLONG seenSize =
        (static_cast<ULONGLONG>(seen.nFileSizeHigh) << 32) | seen.nFileSizeLow;
    if (const char* what = Obstacle(seen.dwFileAttributes, seenSize)) {
      return InTheWay(what, failure);
    }
    UniqueFileHandle existing(CreateFileW(name.c_str(), LockAccess, 0, nullptr, OPEN_EXISTING,
                                          FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!existing) {
      error = GetLastError();
      if (error == ERROR_SHARING_VIOLATION || DeniedOnlyForNow(error, name))
        return LockStatus::Held;
      if (error == ERROR_FILE_NOT_FOUND) continue;
      return Failed(path, error, failure);
    }
    // Looked at again through the handle: what was opened is what counts.
    BY_HANDLE_FILE_INFORMATION opened{};
    if (!GetFileInformationByHandle(existing.Get(), &opened)) {
      return Failed(path, GetLastError(), failure);
    }
    const ULONGLONG openedSize =
        (static_cast<ULONGLONG>(opened.nFileSizeHigh) << 32) | opened.nFileSizeLow;
    if (const char* what = Obstacle(opened.dwFileAttributes, openedSize)) {
      return InTheWay(what, failure);
    }
    if (GetFileType(existing.Get()) != FILE_TYPE_DISK) {
      return InTheWay("a device or other special file", failure);
    }
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    if (!SetFileInformationByHandle(existing.Get(), FileDispositionInfo, &disposition,
                                    sizeof disposition)) {
      return Failed(path, GetLastError(), failure);
    }
    handle = reinterpret_cast<FileSystem::Handle>(existing.Release());
    return LockStatus::Taken;
  }
}

void ReleaseLockFile(const std::string&, FileSystem::Handle handle) {
  CloseHandle(reinterpret_cast<HANDLE>(handle));
}

}  // namespace halvex

#include <windows.h>

#include "handles_win32.h"
#include "lock_file.h"
#include "lock_name_win32.h"
#include "long_path_win32.h"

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

// The status of a decision that ends the attempt.
LockStatus Ended(const LockDecision& decision, const std::string& path, Error& failure) {
  switch (decision.step) {
    case LockStep::Held: return LockStatus::Held;
    case LockStep::InTheWay: return InTheWay(decision.what, failure);
    default: return Failed(path, decision.error, failure);
  }
}

LockNameSeen LookAtLockName(DWORD createError, const std::wstring& name) {
  LockNameSeen seen;
  seen.createError = createError;
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (GetFileAttributesExW(name.c_str(), GetFileExInfoStandard, &data)) {
    seen.name.attributes = data.dwFileAttributes;
    seen.size = (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return seen;
  }
  AddListing(name, GetLastError(), seen.name);
  return seen;
}

// Neither handle below is inheritable (no security attributes), so the
// started build holds no lock.
constexpr DWORD CreatedAccess = GENERIC_READ | DELETE;
constexpr DWORD TakenAccess = GENERIC_READ;

}  // namespace

// Opened with no sharing, so that a second opener gets a sharing
// violation. A lock file made here is deleted once closed, by the handle,
// which the system does for a killed holder too. A file that is there
// already (a crash of the whole machine left it, or it is the user's, or,
// under Wine, another file behind a Unix link that Wine does not show) is
// opened as it is and never deleted: only an empty plain file is taken,
// and it stays, empty, for the next run.
LockStatus TryLockFile(const std::string& path, FileSystem::Handle& handle, Error& failure) {
  const std::wstring name = Win32Path(path);
  for (;;) {
    UniqueFileHandle created(CreateFileW(name.c_str(), CreatedAccess, 0, nullptr, CREATE_NEW,
                                         FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE,
                                         nullptr));
    if (created) {
      handle = reinterpret_cast<FileSystem::Handle>(created.Release());
      return LockStatus::Taken;
    }
    // Looked at before it is opened, so that a directory or a link is
    // never opened, let alone followed.
    const LockDecision named = DecideLockName(LookAtLockName(GetLastError(), name));
    if (named.step == LockStep::Again) continue;
    if (named.step != LockStep::Open) return Ended(named, path, failure);

    UniqueFileHandle existing(CreateFileW(name.c_str(), TakenAccess, 0, nullptr, OPEN_EXISTING,
                                          FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!existing) {
      const DWORD error = GetLastError();
      const LockDecision opened = DecideLockOpen(error, LookAt(name));
      if (opened.step == LockStep::Again) continue;
      return Ended(opened, path, failure);
    }
    // Looked at again through the handle: what was opened is what counts.
    // The kind first: Wine gives no file information for a FIFO or a device.
    if (GetFileType(existing.Get()) != FILE_TYPE_DISK) {
      return InTheWay("a device or other special file", failure);
    }
    BY_HANDLE_FILE_INFORMATION opened{};
    if (!GetFileInformationByHandle(existing.Get(), &opened)) {
      return Failed(path, GetLastError(), failure);
    }
    const ULONGLONG openedSize =
        (static_cast<ULONGLONG>(opened.nFileSizeHigh) << 32) | opened.nFileSizeLow;
    if (const char* what = LockObstacle(opened.dwFileAttributes, openedSize)) {
      return InTheWay(what, failure);
    }
    handle = reinterpret_cast<FileSystem::Handle>(existing.Release());
    return LockStatus::Taken;
  }
}

// A lock file made by this run goes with its handle; one it took stays.
void ReleaseLockFile(const std::string&, FileSystem::Handle handle) {
  CloseHandle(reinterpret_cast<HANDLE>(handle));
}

}  // namespace halvex

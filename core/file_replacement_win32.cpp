#include "file_replacement.h"

#include <windows.h>

#include "long_path_win32.h"
#include "process_clock.h"

namespace halvex {

namespace {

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

}  // namespace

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

}  // namespace halvex

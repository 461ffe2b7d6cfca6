#include "platform/directory_listing.h"
#include "platform/win32/directory_listing_win32.h"

#include <windows.h>

#include <string_view>

#include "platform/win32/handles_win32.h"
#include "platform/win32/long_path_win32.h"
#include "platform/path_text.h"
#include "platform/win32/utf16_win32.h"

namespace halvex {

namespace {

// `name`, one entry of a listing, among `names`, unless it is "." or "..".
void AddEntry(std::wstring_view name, std::vector<std::string>& names) {
  if (name != L"." && name != L"..") names.push_back(FromUtf16(name));
}

// What a listing of `directory` that failed with `error` says.
Error ListingFailure(const std::string& directory, DWORD error) {
  return SystemError("list " + directory, error);
}

}  // namespace

Result<std::vector<std::string>> ListDirectoryNames(const std::string& directory) {
  Result<std::vector<std::string>> names;
  WIN32_FIND_DATAW entry{};
  const UniqueFindHandle search(
      FindFirstFileW(Win32Path(FilePathIn(directory, "*")).c_str(), &entry));
  DWORD error = GetLastError();
  if (search) {
    do {
      AddEntry(entry.cFileName, names.value);
    } while (FindNextFileW(search.Get(), &entry));
    error = GetLastError();
  } else if (error == ERROR_FILE_NOT_FOUND) {
    error = ERROR_NO_MORE_FILES;  // nothing there: an empty listing
  }
  if (error != ERROR_NO_MORE_FILES) names.error = ListingFailure(directory, error);
  return names;
}

Result<std::vector<std::string>> ListHeldDirectoryNames(HANDLE directory,
                                                        const std::string& shown) {
  if (directory != INVALID_HANDLE_VALUE) {
    Result<std::vector<std::string>> names;
    alignas(8) BYTE buffer[16384];
    // The first call starts the listing over, so that a second sweep
    // through the same handle reads it whole again.
    FILE_INFO_BY_HANDLE_CLASS kind = FileIdBothDirectoryRestartInfo;
    while (GetFileInformationByHandleEx(directory, kind, buffer, sizeof buffer)) {
      kind = FileIdBothDirectoryInfo;
      for (const BYTE* at = buffer;;) {
        const auto* entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(at);
        AddEntry({entry->FileName, entry->FileNameLength / sizeof(wchar_t)}, names.value);
        if (entry->NextEntryOffset == 0) break;
        at += entry->NextEntryOffset;
      }
    }
    const DWORD error = GetLastError();
    if (error == ERROR_NO_MORE_FILES) return names;
    if (kind != FileIdBothDirectoryRestartInfo) {
      names.error = ListingFailure(shown, error);
      return names;
    }
  }
  // No handle to list through, or one that lists nothing at all (a file
  // system that lists only by name): by name, then.
  return ListDirectoryNames(shown);
}

}  // namespace halvex

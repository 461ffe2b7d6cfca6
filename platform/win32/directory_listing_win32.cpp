#include "directory_listing.h"

#include <windows.h>

#include <cwchar>

#include "handles_win32.h"
#include "long_path_win32.h"
#include "path_text.h"
#include "utf16_win32.h"

namespace halvex {

Result<std::vector<std::string>> ListDirectoryNames(const std::string& directory) {
  Result<std::vector<std::string>> names;
  WIN32_FIND_DATAW entry{};
  const UniqueFindHandle search(
      FindFirstFileW(Win32Path(FilePathIn(directory, "*")).c_str(), &entry));
  DWORD error = GetLastError();
  if (search) {
    do {
      const wchar_t* name = entry.cFileName;
      if (std::wcscmp(name, L".") != 0 && std::wcscmp(name, L"..") != 0)
        names.value.push_back(FromUtf16(name));
    } while (FindNextFileW(search.Get(), &entry));
    error = GetLastError();
  } else if (error == ERROR_FILE_NOT_FOUND) {
    error = ERROR_NO_MORE_FILES;  // nothing there: an empty listing
  }
  if (error != ERROR_NO_MORE_FILES) names.error = SystemError("list " + directory, error);
  return names;
}

}  // namespace halvex

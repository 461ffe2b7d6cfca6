#include "directory_names.h"

#include <windows.h>

#include "file_system.h"
#include "long_path_win32.h"
#include "utf16_win32.h"

namespace halvex {

Error DirectoryNames(const std::string& directory, std::vector<std::string>& names) {
  WIN32_FIND_DATAW entry{};
  const HANDLE search = FindFirstFileW(Win32Path(FilePathIn(directory, "*")).c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) return {};  // nothing there
    return SystemError("list " + directory, error);
  }
  do {
    const wchar_t* name = entry.cFileName;
    if (wcscmp(name, L".") != 0 && wcscmp(name, L"..") != 0) names.push_back(FromUtf16(name));
  } while (FindNextFileW(search, &entry));
  const DWORD error = GetLastError();
  FindClose(search);
  if (error != ERROR_NO_MORE_FILES) return SystemError("list " + directory, error);
  return {};
}

}  // namespace halvex

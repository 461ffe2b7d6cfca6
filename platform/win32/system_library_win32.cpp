#include "system_library_win32.h"

namespace halvex {

HMODULE LoadSystemLibrary(const wchar_t* name) {
  if (const HMODULE library = LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) {
    return library;
  }
  // Windows 7 without KB2533623 knows no LOAD_LIBRARY_SEARCH_* flags: the
  // full path does the same there, and the altered search takes what the
  // DLL imports from its own folder. Any other failure stands.
  if (GetLastError() != ERROR_INVALID_PARAMETER) return nullptr;
  wchar_t path[MAX_PATH];
  UINT length = GetSystemDirectoryW(path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return nullptr;
  path[length++] = L'\\';
  for (; *name && length < MAX_PATH - 1; ++name) path[length++] = *name;
  if (*name) return nullptr;
  path[length] = L'\0';
  return LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

}  // namespace halvex

#include "platform/win32/system_library_win32.h"

namespace halvex {

namespace {

// Whether LoadLibraryExW takes the LOAD_LIBRARY_SEARCH_* flags: Windows 8
// and later, and Windows 7 with KB2533623, which brought them together
// with AddDllDirectory. Asked of kernel32 itself, not read from an error
// number.
bool SearchFlagsKnown() {
  const HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll");
  return kernel32 && GetProcAddress(kernel32, "AddDllDirectory") != nullptr;
}

}  // namespace

HMODULE LoadSystemLibrary(const wchar_t* name) {
  if (SearchFlagsKnown()) return LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  // Without the flags, the full path does the same, and the altered
  // search takes what the DLL imports from its own folder.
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

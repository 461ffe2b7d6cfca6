#include "program/dll_search.h"

#include <windows.h>

#include "platform/win32/system_library_win32.h"

namespace halvex {

bool LockDllSearchToSystem32() {
  // Looked up, not imported: a static import of a function that Windows 7
  // may lack would keep the program from starting there at all.
  const auto setDefaultDllDirectories = FunctionOf<BOOL(WINAPI*)(DWORD)>(
      GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories");
  if (setDefaultDllDirectories && setDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32)) {
    return true;
  }
  SetDllDirectoryW(L"");
  return false;
}

}  // namespace halvex

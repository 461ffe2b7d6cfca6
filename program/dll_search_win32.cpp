#include "dll_search.h"

#include <windows.h>

namespace halvex {

bool LockDllSearchToSystem32() {
  using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD);
  // Looked up, not imported: a static import of a function that Windows 7
  // may lack would keep the program from starting there at all.
  const HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll");
  const auto setDefaultDllDirectories =
      kernel32 ? reinterpret_cast<SetDefaultDllDirectoriesFunction>(
                     reinterpret_cast<void*>(GetProcAddress(kernel32, "SetDefaultDllDirectories")))
               : nullptr;
  if (setDefaultDllDirectories && setDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32)) {
    return true;
  }
  SetDllDirectoryW(L"");
  return false;
}

}  // namespace halvex

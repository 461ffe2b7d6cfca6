#pragma once

#include <windows.h>

namespace halvex {

// Loads one of Windows' own DLLs from System32 and nowhere else, for the
// ones the program loads only when it needs them. Null if it cannot.
HMODULE LoadSystemLibrary(const wchar_t* name);

// A function of `library` as the type it has, or null.
template <typename Function>
Function FunctionOf(HMODULE library, const char* name) {
  if (!library) return nullptr;
  // GetProcAddress hands back a generic function pointer; this is its type.
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

}  // namespace halvex

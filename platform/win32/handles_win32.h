#pragma once

// Owners of the Win32 handles the program holds: each closes its handle
// with the function the system gives for that kind.
#include <windows.h>

#include "unique_handle.h"

namespace halvex {

// A kernel object whose "none" is null: a process or a thread.
struct KernelHandleTraits {
  using Value = HANDLE;
  static Value Invalid() { return nullptr; }
  void Close(Value handle) const { CloseHandle(handle); }
};
using UniqueKernelHandle = UniqueHandle<KernelHandleTraits>;

// A file, whose "none" is INVALID_HANDLE_VALUE, as CreateFileW returns it.
struct FileHandleTraits {
  using Value = HANDLE;
  static Value Invalid() { return INVALID_HANDLE_VALUE; }
  void Close(Value handle) const { CloseHandle(handle); }
};
using UniqueFileHandle = UniqueHandle<FileHandleTraits>;

// A directory search from FindFirstFileW.
struct FindHandleTraits {
  using Value = HANDLE;
  static Value Invalid() { return INVALID_HANDLE_VALUE; }
  void Close(Value handle) const { FindClose(handle); }
};
using UniqueFindHandle = UniqueHandle<FindHandleTraits>;

// Memory that the system allocated for the caller (FormatMessageW's text).
struct LocalMemoryTraits {
  using Value = HLOCAL;
  static Value Invalid() { return nullptr; }
  void Close(Value memory) const { LocalFree(memory); }
};
using UniqueLocalMemory = UniqueHandle<LocalMemoryTraits>;

}  // namespace halvex

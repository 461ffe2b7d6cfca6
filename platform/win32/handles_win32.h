#pragma once

// Owners of the Win32 handles the program holds: each closes its handle
// with the function the system gives for that kind.
#include <windows.h>

#include "platform/unique_handle.h"

namespace halvex {

// A kernel object whose "none" is null: a process or a thread.
using UniqueKernelHandle = UniqueHandle<HandleTraits<HANDLE, 0, CloseHandle>>;
// A file, whose "none" is INVALID_HANDLE_VALUE, as CreateFileW returns it.
using UniqueFileHandle = UniqueHandle<HandleTraits<HANDLE, -1, CloseHandle>>;
// A directory search from FindFirstFileW.
using UniqueFindHandle = UniqueHandle<HandleTraits<HANDLE, -1, FindClose>>;
// Memory that the system allocated for the caller (FormatMessageW's text).
using UniqueLocalMemory = UniqueHandle<HandleTraits<HLOCAL, 0, LocalFree>>;

}  // namespace halvex

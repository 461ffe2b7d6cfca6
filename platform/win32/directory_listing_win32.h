#pragma once

// The names a held directory holds, read through its own handle.
#include <windows.h>

#include <string>
#include <vector>

#include "platform/error.h"

namespace halvex {

// The names of what the directory open as `directory` (with the right to
// list it) holds, without "." and "..", in no particular order: the
// entries of that very directory, with no name looked up. Where the handle
// is INVALID_HANDLE_VALUE, or the file system cannot list through it, the
// directory is listed by its path `shown` (ListDirectoryNames).
Result<std::vector<std::string>> ListHeldDirectoryNames(HANDLE directory, const std::string& shown);

}  // namespace halvex

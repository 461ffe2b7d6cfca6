#pragma once

// The replacement that keeps what was set on the old file: the written
// temporary file takes the target's place with its attributes, its access
// control list (only where it differs, and never wider) and its alternate
// data streams where the volume has them, waiting a little on a sharing
// that passes.
#include <windows.h>

#include <string>

#include "platform/error.h"
#include "platform/file_system.h"

namespace halvex {

// `held` is the temporary file's handle as its writer holds it, or
// INVALID_HANDLE_VALUE for a file that shows none: the file is then
// opened once by its name for what is set on it, and moved by name. Both
// paths are as Win32's calls take them; the messages name the target as
// the file `name` of `directory`.
Error ReplaceKeepingMetadata(HANDLE held, const std::wstring& temporary, const std::wstring& target,
                             const HeldDirectory& directory, const std::string& name);

}  // namespace halvex

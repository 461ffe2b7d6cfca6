#pragma once

// The one move of a written file over its target: through the handle its
// writer holds, so that the very file written moves, or by its name where
// that cannot be done.
#include <windows.h>

#include <string>

namespace halvex {

// Renames the file open as `held` (a handle with the right to delete it)
// to `to`, over what has that name: the very file written moves, whatever
// its name meanwhile. The name is as the system's other calls take it
// (SetFileInformationByHandle turns it into the system's own form). False,
// with the system's last error, where it cannot.
bool RenameHeld(HANDLE held, const std::wstring& to);

// The move over the target: by the writer's handle where there is one
// (INVALID_HANDLE_VALUE: none). Where that fails (a handle without the
// right to delete, a redirector that takes no rename by handle, or the
// target in the way), the move by name is made, and its answer, in the
// system's last error, is the one that counts, as in a plain replace.
bool MoveOver(HANDLE held, const std::wstring& from, const std::wstring& to);

}  // namespace halvex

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

// How the move may go, from what the writer's handle may do.
enum class HeldMove {
  // A handle that may delete the file, and shares deletion with nobody:
  // no move by name could go through while it is held, so the rename by
  // the handle is the one, and its answer counts.
  HandleOnly,
  // A handle that may not delete the file (shared for deletion), or one
  // not made here: the rename by the handle, and where that fails (a
  // handle without the right to delete, a redirector that takes no rename
  // by handle, or the target in the way), the move by name, whose answer
  // counts, as in a plain replace.
  HandleThenName,
  ByNameOnly,  // no handle to show
};

// The move over the target of the file held as `held` (ignored for
// ByNameOnly) and named `from`. False, with the system's last error, where
// it failed.
bool MoveOver(HeldMove how, HANDLE held, const std::wstring& from, const std::wstring& to);

}  // namespace halvex

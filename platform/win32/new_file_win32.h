#pragma once

// The temporary file a writer makes and fills: made new, never through a
// link, and held by its handle alone from then on, so that no later call
// needs its name (but the move by name where the handle cannot move it,
// and the clean-up where the handle cannot delete it).
#include <windows.h>

#include <string>

#include "platform/file_system.h"

namespace halvex {

// Makes `path` (as Win32's calls take it: the file `name` of `directory`,
// which its messages name) new for writing (CreateFileW, CREATE_NEW),
// asking for the right to delete it and to change its access control
// list, and for less where that is refused.
Result<std::unique_ptr<WritableFile>> CreateHeldNewFile(const std::wstring& path,
                                                        const HeldDirectory& directory,
                                                        const std::string& name);

// The access the handle of a file made by CreateHeldNewFile was given, or
// none (0) for a handle that is not one of those.
DWORD HeldAccessOf(HANDLE held);

// The handle of the file a writer of this process holds under `path`
// (as it was made), or INVALID_HANDLE_VALUE: for a file that adds to one
// made here and does not pass its handle on.
HANDLE HeldHandleAt(const std::wstring& path);

// Noted by the move: the held file is no longer at the name it was made
// under, so a clean-up of that name must not touch it.
void NoteHeldFileMoved(HANDLE held);

// The clean-up of a temporary file that a writer of this process still
// holds: deleted through its handle, where that may delete it. False where
// no such file is held under `path` or its handle may not delete it.
bool RemoveHeldNewFile(const std::wstring& path);

}  // namespace halvex

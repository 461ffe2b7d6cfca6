#pragma once

namespace halvex {

// Limits where the program looks for the DLLs it loads from now on to the
// system directory (System32): not the program's own folder, which for a
// downloaded installer is the Downloads folder, and not the current
// directory. Each program calls it first thing. Returns false where the
// system lacks SetDefaultDllDirectories (Windows 7 without KB2533623):
// there only the current directory is taken out of the search.
bool LockDllSearchToSystem32();

}  // namespace halvex

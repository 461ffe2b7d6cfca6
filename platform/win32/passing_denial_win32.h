#pragma once

#include <windows.h>

#include <string>

namespace halvex {

// What a name shows to the calls that tell an access denial that passes
// from one that lasts: its attributes, and, where those cannot be read,
// whether the directory still lists it.
struct NameSeen {
  DWORD attributesError = ERROR_SUCCESS;  // of GetFileAttributesW
  DWORD attributes = INVALID_FILE_ATTRIBUTES;
  bool listed = false;  // by FindFirstFileW, asked only when the attributes cannot be read
  DWORD listedAttributes = 0;
};

// What a name is when the system denies access to it.
enum class Denial {
  Passing,  // someone else's handle causes it, and will let go
  Lasting,  // the file's own permissions, its read-only attribute, or a directory
};

// Whether the denial of access to a name with what `seen` shows passes.
// A name whose attributes are denied too but that the directory still lists
// is a file whose deletion waits for a last handle (a virus scanner's, an
// indexer's): it passes. `openHandleDenies`: the call was a move over the
// file, which an open handle also denies while the file is readable; an
// open of the file is denied only by the file's permissions then.
Denial DenialOf(const NameSeen& seen, bool openHandleDenies);

// Looks at `path` as DenialOf needs.
NameSeen LookAt(const std::wstring& path);
// Where reading the attributes of `path` failed with `attributesError`:
// notes that and, unless the name is missing, how the directory lists it.
void AddListing(const std::wstring& path, DWORD attributesError, NameSeen& seen);

}  // namespace halvex

#pragma once

// Whether a directory opened by its path, every reparse point on the way
// followed, was reached by that very way: no link, junction or mount point
// on it. The decision alone, from the paths the system gave back, so that
// it can be tried on every case.
#include <string_view>

namespace halvex {

// `typed`: the directory's full path as it was opened (GetFullPathNameW's,
// in the extended-length form or not, a trailing separator or not).
// `final`: GetFinalPathNameByHandleW's normalized path with the volume's
// DOS name; `withinVolume`: the same without the volume (VOLUME_NAME_NONE).
// True only where both name exactly what was typed: the final path is the
// one left once every reparse point is resolved, so a link or junction
// anywhere on the way makes it another path, and a mount point leaves the
// DOS path alike but the path within the volume shorter. A difference of
// case or a short (8.3) name counts as a difference: a directory may tell
// case apart, so only the drive letter is compared without it. Anything
// but a drive's path (a share, a volume by its GUID) is never taken as
// reached as typed.
bool ReachedAsTyped(std::wstring_view typed, std::wstring_view final,
                    std::wstring_view withinVolume);

}  // namespace halvex

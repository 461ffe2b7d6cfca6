#pragma once

// The root of the current drive, where a path that starts with the
// separator, or an empty directory taken as "\", leads.
#include <string>

namespace halvex {

// On Windows the root of the current directory's drive, as the system
// makes the full path of "\" ("C:\", or "\\server\share\" on a share);
// "" where it cannot say. On POSIX "/".
std::string CurrentRoot();

}  // namespace halvex

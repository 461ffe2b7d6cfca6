#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace halvex {

// The directories of a Windows PATH value (UTF-8) that the launcher looks
// in for a program, in their order: the entries between ";", each without
// its double quotes (between which a ";" belongs to the name). Empty entries and those that are not
// absolute ("bin",
// ".", "C:bin", "\bin") are left out: each would name a place relative to
// the current directory or drive, where anybody may have put a program.
std::vector<std::string> AbsoluteSearchDirectories(std::string_view pathValue);

// The same for a POSIX PATH value: the entries between ":" that start
// with "/". An empty entry means the current directory there, and a
// relative one a place below it: both are left out.
std::vector<std::string> AbsolutePosixSearchDirectories(std::string_view pathValue);

}  // namespace halvex

#pragma once

#include <string>
#include <string_view>

namespace halvex {

// The bytes of a text as the installed files hold it: on Windows the
// system's ANSI code page, on POSIX the UTF-8 bytes as they are. A character
// the encoding cannot hold raises a PlatformError; it is never replaced by
// '?' or a look-alike.
std::string EncodeFileText(std::string_view utf8);

// Whether the file encoding can hold this one character (given as UTF-8).
bool FileTextCanHold(std::string_view utf8Character);

// A short name of the file encoding, for messages: "code page 1252".
std::string FileTextEncodingName();

}  // namespace halvex

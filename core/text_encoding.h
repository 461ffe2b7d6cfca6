#pragma once

#include <string>
#include <string_view>

#include "errors.h"

namespace halvex {

// Appends to `bytes` the text as the installed files hold it: on Windows
// the system's ANSI code page, on POSIX the UTF-8 bytes as they are. A
// character the encoding cannot hold fails with the platform's number for
// it and appends nothing; it is never replaced by '?' or a look-alike.
Error EncodeFileText(std::string_view utf8, std::string& bytes);

// Whether the file encoding can hold this one character (given as UTF-8).
bool FileTextCanHold(std::string_view utf8Character);

// A short name of the file encoding, for messages: "code page 1252".
std::string FileTextEncodingName();

}  // namespace halvex

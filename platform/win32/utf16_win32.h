#pragma once

#include <string>
#include <string_view>

namespace halvex {

// UTF-8 <-> UTF-16 at the Win32 boundary. Invalid input is replaced by
// U+FFFD, never dropped, so that a later check can refuse it.
std::wstring ToUtf16(std::string_view utf8);
std::string FromUtf16(std::wstring_view utf16);

}  // namespace halvex

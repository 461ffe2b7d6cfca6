#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace halvex {

// UTF-8 <-> UTF-16 at the Win32 boundary. Invalid input is replaced by
// U+FFFD, never dropped, so that a later check can refuse it.
std::wstring ToUtf16(std::string_view utf8);
std::string FromUtf16(std::wstring_view utf16);
// The same conversion, added to the end of `to`.
void AppendUtf16(std::string_view utf8, std::wstring& to);

// `utf16` in the single- or double-byte code page `codePage` (not
// UTF-8), or nothing when some character has no exact counterpart there.
// WC_NO_BEST_FIT_CHARS stops "Ā" becoming "A"; the round trip catches
// what the flag does not.
std::optional<std::string> InCodePageExactly(std::wstring_view utf16, unsigned codePage);

}  // namespace halvex

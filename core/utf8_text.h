#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace halvex {

// One character of a UTF-8 text: a code point, or a byte that is not valid
// UTF-8 (which shows as one character of its own, and so counts as one).
struct Utf8Character {
  std::size_t length;
  std::uint32_t codePoint;  // NotACodePoint for a stray byte
};
inline constexpr std::uint32_t NotACodePoint = 0xFFFFFFFFu;

// The character at `offset`: a well-formed UTF-8 sequence (no overlong
// form, no surrogate, nothing above U+10FFFF), else its first byte alone.
Utf8Character Utf8CharacterAt(std::string_view text, std::size_t offset);

}  // namespace halvex

#pragma once

#include <string>
#include <string_view>

namespace halvex {

// A backslash becomes a forward slash; nothing else changes. On UTF-8
// bytes: 0x5C never occurs inside a multi-byte UTF-8 sequence, so no
// character can be split. (The conversion to a double-byte ANSI code page,
// where it can, comes only after this.)
constexpr char ForwardSlashed(char c) { return c == '\\' ? '/' : c; }

// The same for every character of `text`.
std::string ToForwardSlashes(std::string_view text);

}  // namespace halvex

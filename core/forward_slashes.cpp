#include "core/forward_slashes.h"

#include <algorithm>

namespace halvex {

// Works on UTF-8 bytes: 0x5C never occurs inside a multi-byte UTF-8
// sequence, so no character can be split. (The conversion to a double-byte
// ANSI code page, where it can, comes only after this.)
std::string ToForwardSlashes(std::string_view text) {
  std::string result(text);
  std::replace(result.begin(), result.end(), '\\', '/');
  return result;
}

}  // namespace halvex

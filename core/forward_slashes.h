#pragma once

#include <string>
#include <string_view>

namespace halvex {

// Every backslash becomes a forward slash; nothing else changes.
std::string ToForwardSlashes(std::string_view text);

}  // namespace halvex

#include "core/forward_slashes.h"

namespace halvex {

std::string ToForwardSlashes(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (const char c : text) result += ForwardSlashed(c);
  return result;
}

}  // namespace halvex

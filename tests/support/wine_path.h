#pragma once

// Build paths reach the tests as Unix paths; under Wine the Unix root is
// drive Z:.
#include <string>

namespace halvex::testing {

inline std::string WindowsPathOf(std::string unixPath) {
  for (char& c : unixPath) {
    if (c == '/') c = '\\';
  }
  return "Z:" + unixPath;
}

}  // namespace halvex::testing

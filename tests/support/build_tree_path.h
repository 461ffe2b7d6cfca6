#pragma once

// The build hands the tests the paths of its own tree (programs, folders)
// as Unix paths. A Windows test program runs under Wine, which shows the
// Unix root as drive Z:; a native one takes them as they are.
#include <string>

namespace halvex::testing {

inline std::string BuildTreePath(std::string unixPath) {
#ifdef _WIN32
  for (char& c : unixPath) {
    if (c == '/') c = '\\';
  }
  return "Z:" + unixPath;
#else
  return unixPath;
#endif
}

}  // namespace halvex::testing

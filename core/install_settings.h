#pragma once

#include <string>

namespace halvex {

// The two directories of one installation, exactly as the user left them:
// no trimming, no change of case or separators. Texts are UTF-8 throughout
// the core; the platform layer converts at its boundary.
struct InstallSettings {
  std::string ScilabDir;
  std::string HalvexDir;
};

// The window's initial texts, also the console program's defaults: stored
// here alone (the window widens them, window/form1_controls.h), in ASCII.
inline constexpr char DefaultScilabDir[] = "C:\\scilab\\scilab-2.6";
inline constexpr char DefaultHalvexDir[] = "C:\\scilab\\halvex";

}  // namespace halvex

#pragma once

// Messages as the user must see them, written out here by hand.
#include <cstdint>
#include <string>

#include "error.h"

namespace halvex::testing {

// The platform's line of a failure message: what was being done, the
// number, the platform's own description, one full stop at the end.
inline std::string PlatformLine(const std::string& action, std::uint32_t number) {
  std::string line = action + ": error " + std::to_string(number) + ": " + SystemErrorText(number);
  return line.back() == '.' ? line : line + ".";
}

inline constexpr char BuildAdvice[] =
    "nmake comes with the Visual C++ build tools. Open a Developer Command Prompt, change to the "
    "Halvex directory and run \"nmake /f Makefile.mak\" there, or start the installer from that "
    "prompt.";

}  // namespace halvex::testing

#pragma once

// Messages as the user must see them, written out here by hand.
#include <cstdint>
#include <string>

#include "platform/error.h"

namespace halvex::testing {

// The platform's line of a failure message: what was being done, the
// number, the platform's own description, one full stop at the end.
inline std::string PlatformLine(const std::string& action, std::uint32_t number) {
  std::string line = action + ": error " + std::to_string(number) + ": " + SystemErrorText(number);
  return line.back() == '.' ? line : line + ".";
}

// What a refusal of a character the files' code page lacks ends with.
inline std::string CodePageAdvice(const std::string& codePageName) {
  return "Rename the folder, or choose one whose name has only characters of " + codePageName + ".";
}

inline constexpr char BuildAdvice[] =
    "nmake comes with the Visual C++ build tools: install the Build Tools for Visual Studio with "
    "their C++ workload (\"Desktop development with C++\") and install again, or open their "
    "Developer Command Prompt, change to the Halvex directory and run \"nmake /f Makefile.mak\" "
    "there, or start the installer from that prompt.";

// What a message about a toolbox directory that is not there ends with,
// in the window and on halvex-install's command line.
inline constexpr char MissingDirectoryAdviceInWindow[] =
    "Unpack the toolbox there first, or pick its folder with \"...\".";
inline constexpr char MissingDirectoryAdviceOnCommandLine[] =
    "Unpack the toolbox there first, or give its folder with --halvex-dir.";

}  // namespace halvex::testing

#pragma once

#include <string>
#include <vector>

#include "core/install_settings.h"

namespace halvex::console {

// What a command line asks halvex-install to do.
enum class Request { Install, ShowHelp, ShowVersion };

struct CommandLine {
  Request request = Request::Install;
  // Why the line asks for nothing this program does, in a few words on one
  // line; empty for a valid line.
  std::string usageError;
  InstallSettings settings{DefaultScilabDir, DefaultHalvexDir};
  bool startBuild = true;
  // Waits for the build and exits with how it went (--wait).
  bool waitForBuild = false;
};

// Reads the arguments that follow the program's name:
//   --scilab-dir DIR, --halvex-dir DIR   (also --scilab-dir=DIR)
//   --no-build, --wait, -h/--help (also /?, as Windows programs take it),
//   --version
// A directory is the next argument whatever it holds, so it may start
// with "-"; an empty one is a usage error (an unset variable in a batch
// file, which would otherwise put the files into the drive's root), and
// so is --wait beside --no-build. Each option may be given once; anything
// else is a usage error, even beside --help or --version. Of a valid line, --help
// wins over --version, which wins over installing.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The text that --help prints, one entry a line, each line ended by "\n"
// (OutputReport::Lines prints it).
std::string HelpText();

}  // namespace halvex::console

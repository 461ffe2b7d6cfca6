#pragma once

#include <string>
#include <vector>

#include "console/program_start.h"

namespace halvex::console {

constexpr int ExitSuccess = 0;
constexpr int ExitRunFailed = 1;
constexpr int ExitUsageError = 2;
// Both files were written, but the build could not be started.
constexpr int ExitBuildNotStarted = 3;
// Everything was done, but standard output could not be written.
constexpr int ExitOutputLost = 4;
// With --wait: the build ran and failed.
constexpr int ExitBuildFailed = 5;

// The whole of halvex-install, given the arguments after its name (UTF-8):
// parses them, installs (or prints help or the version), prints one line
// for each file written and for the build started, and returns the exit
// status. A failed run prints one error line on stderr; a usage error
// prints its reason and a pointer to --help. Output that cannot be written
// changes nothing that is done, only the exit status.
// Started with no arguments by the desktop shell (a double-click in
// Explorer, whose console window closes as the program ends), it prints
// the help and the lines below, and waits for Enter instead; started so
// by anything else, it installs with the defaults.
int RunHalvexInstall(const std::vector<std::string>& arguments,
                     ProgramStart& start = SystemProgramStart());

}  // namespace halvex::console

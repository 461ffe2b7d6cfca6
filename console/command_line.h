#pragma once

#include <string>
#include <vector>

#include "install_settings.h"
#include "message_error.h"

namespace halvex::console {

// What a command line asks halvex-install to do.
enum class Request { Install, ShowHelp, ShowVersion };

struct CommandLine {
  Request request = Request::Install;
  InstallSettings settings{DefaultScilabDir, DefaultHalvexDir};
  bool startBuild = true;
};

// A command line that asks for nothing this program does. what() says why
// in a few words, on one line.
class UsageError : public MessageError {
 public:
  using MessageError::MessageError;
};

// Reads the arguments that follow the program's name:
//   --scilab-dir DIR, --halvex-dir DIR   (also --scilab-dir=DIR)
//   --no-build, -h/--help, --version
// A directory is the next argument whatever it holds, so it may be empty
// or start with "-". Each option may be given once; anything else is a
// UsageError, even beside --help or --version. Of a valid line, --help
// wins over --version, which wins over installing.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The text that --help prints, one entry a line.
std::vector<std::string> HelpLines();

}  // namespace halvex::console

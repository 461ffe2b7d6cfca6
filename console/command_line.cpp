#include "console/command_line.h"

#include <algorithm>
#include <iterator>

#include "platform/joined_text.h"
#include "core/shown_text.h"

namespace halvex::console {

namespace {

enum class Option { ScilabDir, HalvexDir, NoBuild, Wait, Help, Version };

struct OptionName {
  const char* name;
  Option option;
};

// The first spelling of each option is the one that messages use.
constexpr OptionName OptionNames[] = {
    {"--scilab-dir", Option::ScilabDir},
    {"--halvex-dir", Option::HalvexDir},
    {"--no-build", Option::NoBuild},
    {"--wait", Option::Wait},
    {"--help", Option::Help},
    {"-h", Option::Help},
    {"/?", Option::Help},
    {"--version", Option::Version},
};

const OptionName* FindOption(const std::string& name) {
  const auto found = std::find_if(std::begin(OptionNames), std::end(OptionNames),
                                  [&](const OptionName& entry) { return name == entry.name; });
  return found == std::end(OptionNames) ? nullptr : found;
}

const char* MainName(Option option) {
  return std::find_if(std::begin(OptionNames), std::end(OptionNames),
                      [&](const OptionName& entry) { return entry.option == option; })
      ->name;
}

bool TakesDirectory(Option option) {
  return option == Option::ScilabDir || option == Option::HalvexDir;
}

// An argument as a message shows it: quoted, on one line whatever it
// holds, and as any text from outside (ShownText).
std::string Quoted(const std::string& argument) { return "'" + ShownText(argument) + "'"; }

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine commandLine;
  const auto refuse = [&commandLine](std::string reason) {
    commandLine.usageError = std::move(reason);
    return commandLine;
  };
  std::vector<Option> seen;
  bool help = false;
  bool version = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument != "/?" && (argument.size() < 2 || argument[0] != '-')) {
      return refuse("unexpected argument " + Quoted(argument));
    }
    // Only long options carry a value after "=".
    const size_t equals = argument.rfind("--", 0) == 0 ? argument.find('=') : std::string::npos;
    const std::string name = argument.substr(0, equals);
    const OptionName* entry = FindOption(name);
    if (entry == nullptr) return refuse("unknown option " + Quoted(name));
    const Option option = entry->option;
    const std::string mainName = MainName(option);
    if (std::find(seen.begin(), seen.end(), option) != seen.end()) {
      return refuse(Joined({"option '", mainName, "' given twice"}));
    }
    seen.push_back(option);

    if (!TakesDirectory(option)) {
      if (equals != std::string::npos) {
        return refuse(Joined({"option '", mainName, "' takes no value"}));
      }
      if (option == Option::NoBuild) commandLine.startBuild = false;
      if (option == Option::Wait) commandLine.waitForBuild = true;
      if (option == Option::Help) help = true;
      if (option == Option::Version) version = true;
      continue;
    }
    std::string directory;
    if (equals != std::string::npos) {
      directory = argument.substr(equals + 1);
    } else if (i + 1 < arguments.size()) {
      directory = arguments[++i];
    } else {
      return refuse(Joined({"option '", mainName, "' needs a directory"}));
    }
    if (directory.empty()) {
      return refuse(Joined({"option '", mainName, "' is given an empty directory"}));
    }
    (option == Option::ScilabDir ? commandLine.settings.ScilabDir
                                 : commandLine.settings.HalvexDir) = std::move(directory);
  }
  if (commandLine.waitForBuild && !commandLine.startBuild) {
    return refuse("options '--wait' and '--no-build' cannot be given together");
  }
  if (help) {
    commandLine.request = Request::ShowHelp;
  } else if (version) {
    commandLine.request = Request::ShowVersion;
  }
  return commandLine;
}

std::string HelpText() {
  return Joined({
      "Usage: halvex-install [--scilab-dir DIR] [--halvex-dir DIR]\n"
      "                      [--no-build | --wait]\n"
      "Writes Path.incl and halvex.sce into the Halvex toolbox directory, then\n"
      "starts the toolbox build \"nmake /f Makefile.mak\" in the current\n"
      "directory without waiting for it. Prints a line for each file written\n"
      "and for the build started, with the directory it runs in. The build is\n"
      "started only when that directory holds Makefile.mak, with the nmake.exe\n"
      "of the first PATH directory that has one; on Windows, where PATH has\n"
      "none, in the environment of the Visual C++ build tools (their\n"
      "vcvars32.bat, found by the Visual Studio Installer's vswhere.exe or, for\n"
      "Visual Studio 2015 and before, the registry), as the start line says.\n"
      "\n"
      "  --scilab-dir DIR  the Scilab directory (default ",
      DefaultScilabDir,
      ")\n"
      "  --halvex-dir DIR  the toolbox directory, which must exist\n"
      "                    (default ",
      DefaultHalvexDir,
      ")\n"
      "  --no-build        write both files, start nothing\n"
      "  --wait            wait for the build and exit with how it went\n"
      "  -h, --help, /?    show this help and exit\n"
      "  --version         show the version and exit\n"
      "\n"
      "Exit status: 0 done; 1 the installation failed (files written before the\n"
      "failure stay); 2 usage error; 3 both files written, but the build could\n"
      "not be started; 4 done, but the output could not be written; with\n"
      "--wait, 0 only once the build has succeeded, and 5 the build ran and\n"
      "failed (its exit code is named on standard error).\n"
      "\n"
      "On Windows, output to a file or pipe is in one encoding for the whole\n"
      "run: the console's code page (chcp), as cmd and PowerShell read it, when\n"
      "both directories and the current one fit it (with \"...\" for an\n"
      "ellipsis); otherwise, and after chcp 65001, UTF-8.\n",
  });
}

}  // namespace halvex::console

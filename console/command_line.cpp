#include "console/command_line.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "platform/joined_text.h"
#include "core/shown_text.h"

namespace halvex::console {

using namespace std::string_view_literals;

namespace {

enum class Option { ScilabDir, HalvexDir, NoBuild, Wait, Help, Version };
constexpr int OptionCount = static_cast<int>(Option::Version) + 1;

struct OptionName {
  std::string_view name;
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

const OptionName* FindOption(std::string_view name) {
  const auto found = std::find_if(std::begin(OptionNames), std::end(OptionNames),
                                  [&](const OptionName& entry) { return name == entry.name; });
  return found == std::end(OptionNames) ? nullptr : found;
}

std::string_view MainName(Option option) {
  return std::find_if(std::begin(OptionNames), std::end(OptionNames),
                      [&](const OptionName& entry) { return entry.option == option; })
      ->name;
}

bool TakesDirectory(Option option) {
  return option == Option::ScilabDir || option == Option::HalvexDir;
}

// Every usage error names what it refuses between single quotes: an
// option by its first spelling, an argument as any text from outside
// (ShownText), so that it stays on one line whatever it holds.
std::string Refusal(std::string_view before, std::string_view quoted, std::string_view after) {
  return Joined({before, " '"sv, quoted, "'"sv, after});
}

// Reads `arguments` into `commandLine`, and returns why they ask for
// nothing this program does ("" for a valid line). What was read before
// a usage error stays read: the run's code page looks at the directories
// whatever comes after them.
std::string ReadArguments(const std::vector<std::string>& arguments, CommandLine& commandLine) {
  bool given[OptionCount] = {};
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    if (argument != "/?"sv && (argument.size() < 2 || argument[0] != '-')) {
      return Refusal("unexpected argument"sv, ShownText(argument), ""sv);
    }
    // Only long options carry a value after "=".
    const size_t equals = argument.rfind("--"sv, 0) == 0 ? argument.find('=') : argument.npos;
    const std::string_view name = argument.substr(0, equals);
    const OptionName* entry = FindOption(name);
    if (entry == nullptr) return Refusal("unknown option"sv, ShownText(name), ""sv);
    const Option option = entry->option;
    const std::string_view mainName = MainName(option);
    bool& seen = given[static_cast<int>(option)];
    if (seen) return Refusal("option"sv, mainName, " given twice"sv);
    seen = true;

    if (!TakesDirectory(option)) {
      if (equals != argument.npos) return Refusal("option"sv, mainName, " takes no value"sv);
      continue;
    }
    std::string_view directory;
    if (equals != argument.npos) {
      directory = argument.substr(equals + 1);
    } else if (i + 1 < arguments.size()) {
      directory = arguments[++i];
    } else {
      return Refusal("option"sv, mainName, " needs a directory"sv);
    }
    if (directory.empty()) return Refusal("option"sv, mainName, " is given an empty directory"sv);
    (option == Option::ScilabDir ? commandLine.settings.ScilabDir
                                 : commandLine.settings.HalvexDir) = directory;
  }
  commandLine.startBuild = !given[static_cast<int>(Option::NoBuild)];
  commandLine.waitForBuild = given[static_cast<int>(Option::Wait)];
  if (commandLine.waitForBuild && !commandLine.startBuild) {
    return Refusal("options"sv, "--wait"sv, " and '--no-build' cannot be given together"sv);
  }
  if (given[static_cast<int>(Option::Help)]) {
    commandLine.request = Request::ShowHelp;
  } else if (given[static_cast<int>(Option::Version)]) {
    commandLine.request = Request::ShowVersion;
  }
  return {};
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine commandLine;
  commandLine.usageError = ReadArguments(arguments, commandLine);
  return commandLine;
}

std::string HelpText() {
  constexpr std::string_view ScilabDefault = DefaultScilabDir;
  constexpr std::string_view HalvexDefault = DefaultHalvexDir;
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
      "  --scilab-dir DIR  the Scilab directory (default "sv,
      ScilabDefault,
      ")\n"
      "  --halvex-dir DIR  the toolbox directory, which must exist\n"
      "                    (default "sv,
      HalvexDefault,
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
      "ellipsis); otherwise, and after chcp 65001, UTF-8.\n"sv,
  });
}

}  // namespace halvex::console

// The argument parser of halvex-install, in process: every option, the
// defaults, and every kind of usage error.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/command_line.h"
#include "tests/console/help_lines.h"

namespace halvex::console {
namespace {

using Arguments = std::vector<std::string>;

const std::string DefaultScilab = "C:\\scilab\\scilab-2.6";
const std::string DefaultHalvex = "C:\\scilab\\halvex";

struct ValidCase {
  Arguments arguments;
  Request request;
  std::string scilabDir;
  std::string halvexDir;
  bool startBuild;
  bool waitForBuild = false;
};

std::string Shown(const Arguments& arguments) {
  std::string shown = "arguments:";
  for (const std::string& argument : arguments) shown += " [" + argument + "]";
  return shown;
}

// Whether one of `lines` holds `option` as a word of its own: at the start
// of the line or after a space or a comma, and followed by a space, a
// comma or the line's end ("-h" inside "--help" or "--halvex-dir" is not).
bool NamesAsAWord(const std::vector<std::string>& lines, const std::string& option) {
  const auto separates = [](char c) { return c == ' ' || c == ','; };
  for (const std::string& line : lines) {
    for (std::size_t at = line.find(option); at != std::string::npos;
         at = line.find(option, at + 1)) {
      const std::size_t end = at + option.size();
      if ((at == 0 || separates(line[at - 1])) && (end == line.size() || separates(line[end])))
        return true;
    }
  }
  return false;
}

TEST(ConsoleCommandLine, ReadsEveryOptionAndKeepsTheDefaultsOfTheOthers) {
  const ValidCase cases[] = {
      {{}, Request::Install, DefaultScilab, DefaultHalvex, true},
      {{"--scilab-dir", "D:\\Program Files\\scilab"},
       Request::Install,
       "D:\\Program Files\\scilab",
       DefaultHalvex,
       true},
      {{"--halvex-dir", "D:\\tools\\halvex"},
       Request::Install,
       DefaultScilab,
       "D:\\tools\\halvex",
       true},
      {{"--no-build"}, Request::Install, DefaultScilab, DefaultHalvex, false},
      {{"--no-build", "--halvex-dir", "h", "--scilab-dir", "s"}, Request::Install, "s", "h", false},
      // The value after "=": only the first "=" separates.
      {{"--scilab-dir=D:\\a=b", "--halvex-dir=h"}, Request::Install, "D:\\a=b", "h", true},
      {{"--wait"}, Request::Install, DefaultScilab, DefaultHalvex, true, true},
      {{"--halvex-dir", "h", "--wait"}, Request::Install, DefaultScilab, "h", true, true},
      // The next argument is the directory, whatever it looks like.
      {{"--halvex-dir", "--no-build"}, Request::Install, DefaultScilab, "--no-build", true},
      {{"--scilab-dir", "-h"}, Request::Install, "-h", DefaultHalvex, true},
      // Directories are taken as typed: spaces, trailing separators, case.
      {{"--halvex-dir", " C:\\Halvex\\ "}, Request::Install, DefaultScilab, " C:\\Halvex\\ ", true},
      {{"--help"}, Request::ShowHelp, DefaultScilab, DefaultHalvex, true},
      {{"-h"}, Request::ShowHelp, DefaultScilab, DefaultHalvex, true},
      // What Windows users type.
      {{"/?"}, Request::ShowHelp, DefaultScilab, DefaultHalvex, true},
      {{"--version"}, Request::ShowVersion, DefaultScilab, DefaultHalvex, true},
      {{"--version", "--help"}, Request::ShowHelp, DefaultScilab, DefaultHalvex, true},
      {{"--halvex-dir", "h", "--no-build", "--version"},
       Request::ShowVersion,
       DefaultScilab,
       "h",
       false},
  };
  for (const ValidCase& expected : cases) {
    SCOPED_TRACE(Shown(expected.arguments));
    const CommandLine commandLine = ParseCommandLine(expected.arguments);
    EXPECT_EQ(commandLine.usageError, "");
    EXPECT_EQ(commandLine.request, expected.request);
    EXPECT_EQ(commandLine.settings.ScilabDir, expected.scilabDir);
    EXPECT_EQ(commandLine.settings.HalvexDir, expected.halvexDir);
    EXPECT_EQ(commandLine.startBuild, expected.startBuild);
    EXPECT_EQ(commandLine.waitForBuild, expected.waitForBuild);
  }
}

struct UsageCase {
  Arguments arguments;
  std::string message;
};

TEST(ConsoleCommandLine, RefusesEveryUsageErrorWithItsReason) {
  const UsageCase cases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"--bogus=1"}, "unknown option '--bogus'"},
      {{"-x"}, "unknown option '-x'"},
      {{"--Help"}, "unknown option '--Help'"},
      {{"--no"}, "unknown option '--no'"},
      {{"--"}, "unknown option '--'"},
      {{"-h=1"}, "unknown option '-h=1'"},
      {{"extra"}, "unexpected argument 'extra'"},
      {{"-"}, "unexpected argument '-'"},
      {{""}, "unexpected argument ''"},
      {{"--halvex-dir", "h", "stray"}, "unexpected argument 'stray'"},
      {{"two\r\nlines"}, "unexpected argument 'two[U+000D][U+000A]lines'"},
      {{"\xFF\xC0\x80"}, "unexpected argument '\\xFF\\xC0\\x80'"},
      {{"--a\xE2\x80\xAE"
        "b"},
       "unknown option '--a[U+202E]b'"},
      {{"--halvex-dir"}, "option '--halvex-dir' needs a directory"},
      {{"--no-build", "--scilab-dir"}, "option '--scilab-dir' needs a directory"},
      // An empty one (an unset variable in a batch file) would put the
      // files into the drive's root.
      {{"--halvex-dir", ""}, "option '--halvex-dir' is given an empty directory"},
      {{"--halvex-dir="}, "option '--halvex-dir' is given an empty directory"},
      {{"--scilab-dir", "", "--halvex-dir", "h"},
       "option '--scilab-dir' is given an empty directory"},
      {{"--halvex-dir", "h", "--scilab-dir="}, "option '--scilab-dir' is given an empty directory"},
      {{"--wait", "--no-build"}, "options '--wait' and '--no-build' cannot be given together"},
      {{"--wait", "--wait"}, "option '--wait' given twice"},
      {{"--wait=1"}, "option '--wait' takes no value"},
      {{"--no-build", "--no-build"}, "option '--no-build' given twice"},
      {{"--scilab-dir", "a", "--scilab-dir=b"}, "option '--scilab-dir' given twice"},
      {{"--halvex-dir=a", "--halvex-dir", "a"}, "option '--halvex-dir' given twice"},
      {{"-h", "--help"}, "option '--help' given twice"},
      {{"/?", "-h"}, "option '--help' given twice"},
      {{"/h"}, "unexpected argument '/h'"},
      {{"--version", "--version"}, "option '--version' given twice"},
      {{"--no-build=yes"}, "option '--no-build' takes no value"},
      {{"--help="}, "option '--help' takes no value"},
      {{"--version=1"}, "option '--version' takes no value"},
      // A usage error counts even beside a request for help.
      {{"--help", "--bogus"}, "unknown option '--bogus'"},
  };
  for (const UsageCase& expected : cases) {
    SCOPED_TRACE(Shown(expected.arguments));
    EXPECT_EQ(ParseCommandLine(expected.arguments).usageError, expected.message);
  }
}

// The help names every option the parser takes, each as typed, and each
// of its lines fits an 80-column console.
TEST(HelpText, NamesEveryOptionAndFitsEightyColumns) {
  std::string help;
  for (const std::string& line : HelpLines()) {
    std::size_t columns = 0;
    for (const char c : line) columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    EXPECT_LE(columns, 80u) << line;
    help += line + "\n";
  }
  const struct {
    Arguments arguments;  // the option, with a value where it takes one
  } options[] = {
      {{"--scilab-dir", "D"}},
      {{"--halvex-dir", "D"}},
      {{"--no-build"}},
      {{"--wait"}},
      {{"--help"}},
      {{"-h"}},
      {{"/?"}},
      {{"--version"}},
  };
  for (const auto& c : options) {
    const std::string& option = c.arguments.front();
    EXPECT_EQ(ParseCommandLine(c.arguments).usageError, "") << option << " is not an option";
    EXPECT_NE(help.find(option), std::string::npos) << option << " is not in the help";
    EXPECT_TRUE(NamesAsAWord(HelpLines(), option)) << option << " is not a word of the help";
  }
}

}  // namespace
}  // namespace halvex::console

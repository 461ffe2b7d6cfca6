// halvex-install end to end: the real program started as an administrator's
// script would start it, with its exit status, its output and the files it
// leaves. The stand-in nmake records whether and how the build started.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/build_tree_path.h"
#include "tests/console/child_process.h"
#include "console/command_line.h"
#include "tests/console/help_lines.h"
#include "platform/error.h"
#include "console/command_line.h"
#include "tests/support/expected_files.h"
#include "tests/support/expected_messages.h"
#include "core/install_lock.h"
#include "tests/support/pause.h"
#include "tests/support/test_environment.h"
#include "tests/support/test_files.h"

#ifdef _WIN32
#include <windows.h>

#include <sddl.h>

#include "tests/support/build_tools_stand_in.h"
#include "platform/win32/build_tools_win32.h"
#include "platform/win32/utf16_win32.h"

// user32's, which mingw-w64's headers leave out.
extern "C" __declspec(dllimport) BOOL WINAPI SetShellWindow(HWND);
#else
#include <cerrno>
#endif

namespace halvex::testing {
namespace {

using Arguments = std::vector<std::string>;

#ifdef _WIN32
constexpr char LineEnd[] = "\r\n";
constexpr char Separator[] = "\\";
constexpr char SearchPathSeparator[] = ";";
// A toolbox directory relative to the working directory, as typed (UTF-8),
// and as both files hold it: in code page 1252, typed and with slashes.
const std::string ToolboxDir =
    "tools\\halvex Gr\xC3\xB6\xC3\x9F"
    "e";
const std::string ToolboxDirInFile =
    "tools\\halvex Gr\xF6\xDF"
    "e";
const std::string ToolboxSlashesInFile =
    "tools/halvex Gr\xF6\xDF"
    "e";
// As its output to a file shows it: in the console's code page, which for
// a program without a console is the OEM one, 437 in the test prefix.
const std::string ToolboxDirInOutput =
    "tools\\halvex Gr\x94\xE1"
    "e";
const std::string MissingDir = "missing\\halvex";
constexpr std::uint32_t MissingDirectoryError = ERROR_PATH_NOT_FOUND;
constexpr std::uint32_t MissingProgramError = ERROR_FILE_NOT_FOUND;
const std::string BuildShowRequest = "3";  // SW_SHOWMAXIMIZED

#else
constexpr char LineEnd[] = "\n";
constexpr char Separator[] = "/";
constexpr char SearchPathSeparator[] = ":";
// On POSIX the files hold the directory's UTF-8 bytes as they are.
const std::string ToolboxDir =
    "tools/halvex Gr\xC3\xB6\xC3\x9F"
    "e";
const std::string ToolboxDirInFile = ToolboxDir;
const std::string ToolboxSlashesInFile = ToolboxDir;
const std::string ToolboxDirInOutput = ToolboxDir;
const std::string MissingDir = "missing/halvex";
constexpr std::uint32_t MissingDirectoryError = ENOENT;
constexpr std::uint32_t MissingProgramError = ENOENT;
const std::string BuildShowRequest = "none";

#endif

// Typed with backslashes on both platforms: on POSIX a backslash is an
// ordinary character, still turned into "/" in the slash forms.
const std::string ScilabDir = "D:\\Program Files\\scilab-2.7";

const std::string ExpectedPathIncl = testing::ExpectedPathIncl(
    "D:/Program Files/scilab-2.7", ToolboxSlashesInFile, ToolboxDirInFile, ScilabDir);
const std::string ExpectedLoaderScript = testing::ExpectedLoaderScript(ToolboxSlashesInFile);

// Lines of output as the program prints them.
std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + LineEnd;
  return text;
}

const std::string WroteBothFiles = Lines({
    "Wrote " + ToolboxDirInOutput + Separator + "Path.incl",
    "Wrote " + ToolboxDirInOutput + Separator + "halvex.sce",
});

// The help as the program's own code gives it (HelpText.NamesEveryOption
// checks what it says); here, that the program prints it.
const std::vector<std::string> HelpLines = console::HelpLines();
const std::string HelpText = Lines(HelpLines);

enum class Nmake { OnSearchPath, Missing };

class HalvexInstallProgram : public ::testing::Test {
 protected:
  // `work`, where the build runs, holds the toolbox's makefile.
  HalvexInstallProgram() {
    MakeDirectory(work / ToolboxDir);
    WriteFileBytes(work / "Makefile.mak", "");
  }

  // Runs halvex-install in `work`. It reads no environment: PATH matters
  // only to the launcher's search for nmake, and the log variable only to
  // the stand-in nmake.
  ChildRun Program(const Arguments& arguments, Nmake nmake) const {
    const std::string path = nmake == Nmake::OnSearchPath
                                 ? BuildTreePath(HALVEX_FAKE_NMAKE_DIR) + SearchPathSeparator +
                                       EnvironmentVariable("PATH")
                                 : emptyDirectory.Path();
    return {BuildTreePath(HALVEX_INSTALL_PROGRAM),
            arguments,
            work.Path(),
            {{"PATH", path}, {"HALVEX_FAKE_NMAKE_LOG", NmakeLog()}}};
  }
  ChildResult Run(const Arguments& arguments, Nmake nmake = Nmake::OnSearchPath) const {
    return RunToEnd(Program(arguments, nmake));
  }

  // The error line of a run whose build could not be started in
  // `directory`: no nmake on the search path.
  static std::string NmakeMissingLine(const std::string& toolboxShown,
                                      const std::string& directory) {
    return Lines(
        {"halvex-install: Path.incl and halvex.sce were written in the Halvex "
         "directory \"" +
         toolboxShown +
         "\", but the build could not be started "
         "in the current directory, \"" +
         directory + "\". " +
         PlatformLine("Cannot start \"nmake /f Makefile.mak\"", MissingProgramError) + " " +
         BuildAdvice});
  }

  std::string NmakeLog() const { return records / "nmake.log"; }

  // The stand-in nmake runs on after halvex-install has ended: wait for
  // its whole record (its last line is "show=...").
  std::string WaitForNmakeLog() const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::string log;
    while (std::chrono::steady_clock::now() < deadline) {
      if (PathExists(NmakeLog())) {
        log = ReadFileBytes(NmakeLog());
        if (log.find("\nshow=") != std::string::npos && log.back() == '\n') break;
      }
      Pause(20);
    }
    return log;
  }

  // Windows keeps a directory while a process works in it, so the work
  // directory outlives the test unless it waits for the build to end.
  void RemoveWorkOnceTheBuildHasEnded() const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    const std::filesystem::path directory = std::filesystem::u8path(work.Path());
    std::error_code ignored;
    for (;;) {
      std::filesystem::remove_all(directory, ignored);
      if (!std::filesystem::exists(directory, ignored)) return;
      if (std::chrono::steady_clock::now() >= deadline) return;
      Pause(20);
    }
  }

  std::vector<std::string> ToolboxEntries() const { return DirectoryEntries(work / ToolboxDir); }
  std::string Installed(const std::string& name) const {
    return ReadFileBytes(work / (ToolboxDir + Separator + name));
  }

  ScratchDirectory work;
  ScratchDirectory records;
  ScratchDirectory emptyDirectory;
};

TEST_F(HalvexInstallProgram, NoBuildWritesBothFilesStartsNothingAndSaysSo) {
  const ChildResult result =
      Run({"--scilab-dir=" + ScilabDir, "--halvex-dir", ToolboxDir, "--no-build"});
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.output, WroteBothFiles);
  EXPECT_EQ(result.errors, "");
  EXPECT_EQ(ToolboxEntries(), WithLockFileLeft({"Path.incl", "halvex.sce"}));
  EXPECT_EQ(Installed("Path.incl"), ExpectedPathIncl);
  EXPECT_EQ(Installed("halvex.sce"), ExpectedLoaderScript);
  EXPECT_FALSE(PathExists(NmakeLog()));
}

TEST_F(HalvexInstallProgram, InstallWritesBothFilesAndStartsTheBuildInItsWorkingDirectory) {
  const ChildResult result = Run({"--halvex-dir", ToolboxDir, "--scilab-dir", ScilabDir});
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.output,
            WroteBothFiles + Lines({"Started nmake /f Makefile.mak in " + work.Path()}));
  EXPECT_EQ(result.errors, "");
  EXPECT_EQ(Installed("Path.incl"), ExpectedPathIncl);
  EXPECT_EQ(Installed("halvex.sce"), ExpectedLoaderScript);
  EXPECT_EQ(WaitForNmakeLog(), "command=nmake /f Makefile.mak\ncwd=" + work.Path() +
                                   "\nshow=" + BuildShowRequest + "\n");
  RemoveWorkOnceTheBuildHasEnded();
}

#ifndef _WIN32
// Started in a directory too deep for the system to name (getcwd fails),
// it writes both files and says that the build could not start, and why:
// exit 3, nothing started there unchecked.
TEST_F(HalvexInstallProgram, CurrentDirectoryTooDeepToNameIsABuildThatCouldNotStart) {
  const std::string toolbox = work / ToolboxDir;
  ChildRun run = Program({"--scilab-dir", ScilabDir, "--halvex-dir", toolbox}, Nmake::OnSearchPath);
  run.workingDirectory = ".";
  ChildResult result;
  {
    const TooDeepCurrentDirectory deep(work.Path(), {"Makefile.mak"});
    result = RunToEnd(run);
  }
  EXPECT_EQ(result.exitStatus, 3);
  EXPECT_EQ(result.output,
            Lines({"Wrote " + toolbox + "/Path.incl", "Wrote " + toolbox + "/halvex.sce"}));
  EXPECT_EQ(
      result.errors,
      Lines({"halvex-install: Path.incl and halvex.sce were written in the Halvex directory \"" +
             toolbox + "\", but the build could not be started: " +
             PlatformLine("the current directory could not be read", ENAMETOOLONG) +
             " To build the toolbox, run \"nmake /f Makefile.mak\" in the Halvex directory "
             "from a Developer Command Prompt, or start the installer from that directory."}));
  EXPECT_FALSE(PathExists(NmakeLog()));
}
#endif

// Standard output shows the texts it prints as standard error does, each
// by its name: in the current directory a bidirectional override and a
// C1 control (CSI), and natively ESC, CR and LF; in the toolbox
// directory, whose name both files hold, DEL, and natively the override
// and a byte that is not UTF-8; natively also ESC, CR and LF in the
// directory that a link leads Path.incl to. Raw, they would reverse the
// line, move the terminal, or forge a second "Started" line.
TEST_F(HalvexInstallProgram, TextsOnStandardOutputShowByNameAsOnStandardError) {
  const std::string bidi =
      " \xE2\x80\xAE"
      "ecs.xevlah \xC2\x9B"
      "2J";
  const std::string bidiShown = " [U+202E]ecs.xevlah [U+009B]2J";
#ifdef _WIN32
  const std::string forged, forgedShown;
  const std::string toolbox = work / "halvex \x7F", toolboxShown = work / "halvex [U+007F]";
  const std::string pathInclShown = toolboxShown + Separator + "Path.incl";
#else
  const std::string forged = "\x1B[2J\r\nStarted nmake /f Makefile.mak in /srv/real";
  const std::string forgedShown =
      "[U+001B][2J[U+000D][U+000A]Started nmake /f Makefile.mak in /srv/real";
  const std::string toolbox = work / ("halvex" + bidi + " \x7F\xFF"),
                    toolboxShown = work / ("halvex" + bidiShown + " [U+007F]\\xFF");
  const std::string shared = work / ("shared" + forged);
  MakeDirectory(shared);
  const std::string pathInclShown = work / ("shared" + forgedShown + "/Path.incl");
#endif
  const std::string building = work / ("build" + bidi + forged),
                    buildingShown = work / ("build" + bidiShown + forgedShown);
  MakeDirectory(building);
  WriteFileBytes(building + Separator + "Makefile.mak", "");
  MakeDirectory(toolbox);
#ifndef _WIN32
  ASSERT_EQ(symlink((shared + "/Path.incl").c_str(), (toolbox + "/Path.incl").c_str()), 0);
#endif
  ChildRun run = Program({"--scilab-dir", ScilabDir, "--halvex-dir", toolbox}, Nmake::OnSearchPath);
  run.workingDirectory = building;
  const ChildResult result = RunToEnd(run);
  EXPECT_EQ(result.exitStatus, 0) << result.errors;
  EXPECT_EQ(result.output,
            Lines({"Wrote " + pathInclShown, "Wrote " + toolboxShown + Separator + "halvex.sce",
                   "Started nmake /f Makefile.mak in " + buildingShown}));
  EXPECT_EQ(result.errors, "");
  EXPECT_NE(WaitForNmakeLog(), "");
  RemoveWorkOnceTheBuildHasEnded();
}

// The directory as stderr shows it: as typed, but for what would not show
// as itself (natively, bytes that are not UTF-8 as \xNN, never raw).
TEST_F(HalvexInstallProgram, MissingToolboxDirectoryFailsBeforeWritingAnything) {
  const struct {
    std::string directory;
    std::string shown;
  } cases[] = {
      {MissingDir, MissingDir},
#ifndef _WIN32
      {MissingDir + "\xFF\xC0\x80", MissingDir + "\\xFF\\xC0\\x80"},
#endif
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    const ChildResult result = Run({"--scilab-dir", ScilabDir, "--halvex-dir", c.directory});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.errors,
              Lines({"halvex-install: The Halvex directory \"" + c.shown + "\" does not exist. " +
                     PlatformLine("Cannot write \"" + c.shown + Separator + "Path.incl\"",
                                  MissingDirectoryError) +
                     " Nothing was written. " + MissingDirectoryAdviceOnCommandLine}));
    EXPECT_EQ(DirectoryEntries(work.Path()), (std::vector<std::string>{"Makefile.mak", "tools"}));
    EXPECT_FALSE(PathExists(NmakeLog()));
  }
}

TEST_F(HalvexInstallProgram, MissingNmakeFailsAfterBothFilesAreWritten) {
  const ChildResult result =
      Run({"--scilab-dir", ScilabDir, "--halvex-dir", ToolboxDir}, Nmake::Missing);
  EXPECT_EQ(result.exitStatus, 3);
  EXPECT_EQ(result.output, WroteBothFiles);
  EXPECT_EQ(result.errors, NmakeMissingLine(ToolboxDirInOutput, work.Path()));
  EXPECT_EQ(Installed("Path.incl"), ExpectedPathIncl);
  EXPECT_EQ(Installed("halvex.sce"), ExpectedLoaderScript);
  EXPECT_FALSE(PathExists(NmakeLog()));
}

// Started from a directory without the toolbox's makefile (Downloads,
// say), the build could only fail: both files are written, nothing is
// started, and the run ends as a build that could not start, naming the
// toolbox directory and the one the build runs in.
TEST_F(HalvexInstallProgram, BuildDirectoryWithoutMakefileStartsNothing) {
  ScratchDirectory downloads;
  MakeDirectory(downloads / ToolboxDir);
  ChildRun run =
      Program({"--scilab-dir", ScilabDir, "--halvex-dir", ToolboxDir}, Nmake::OnSearchPath);
  run.workingDirectory = downloads.Path();
  const ChildResult result = RunToEnd(run);
  EXPECT_EQ(result.exitStatus, 3);
  EXPECT_EQ(result.output, WroteBothFiles);
  EXPECT_EQ(result.errors,
            Lines({"halvex-install: Path.incl and halvex.sce were written in the Halvex "
                   "directory \"" +
                   ToolboxDirInOutput +
                   "\", but the build was not started: it "
                   "runs in the current directory, \"" +
                   downloads.Path() +
                   "\", which holds no "
                   "Makefile.mak. To build the toolbox, run \"nmake /f Makefile.mak\" in the "
                   "Halvex directory from a Developer Command Prompt, or start the installer "
                   "from that directory."}));
  const std::string installed = downloads / (ToolboxDir + Separator);
  EXPECT_EQ(ReadFileBytes(installed + "Path.incl"), ExpectedPathIncl);
  EXPECT_EQ(ReadFileBytes(installed + "halvex.sce"), ExpectedLoaderScript);
  EXPECT_EQ(DirectoryEntries(downloads / ToolboxDir),
            testing::WithLockFileLeft({"Path.incl", "halvex.sce"}));
  EXPECT_FALSE(PathExists(NmakeLog()));
}

TEST_F(HalvexInstallProgram, UsageErrorsExitWithTwoAndDoNothing) {
  const struct {
    Arguments arguments;
    std::string reason;
  } cases[] = {
      {{"--halvex-dir", ToolboxDir, "--bogus"}, "unknown option '--bogus'"},
      {{"--halvex-dir", ToolboxDir, "extra"}, "unexpected argument 'extra'"},
      {{"--no-build", "--halvex-dir"}, "option '--halvex-dir' needs a directory"},
      {{"--halvex-dir", ToolboxDir, "--halvex-dir", ToolboxDir},
       "option '--halvex-dir' given twice"},
      {{"--halvex-dir", ToolboxDir, "--no-build=yes"}, "option '--no-build' takes no value"},
      // An unset variable in a batch file: the files would go into the
      // drive's root.
      {{"--halvex-dir="}, "option '--halvex-dir' is given an empty directory"},
      {{"--halvex-dir", ToolboxDir, "--scilab-dir", ""},
       "option '--scilab-dir' is given an empty directory"},
      {{"--halvex-dir", ToolboxDir, "--wait", "--no-build"},
       "options '--wait' and '--no-build' cannot be given together"},
  };
  for (const auto& usage : cases) {
    SCOPED_TRACE(usage.reason);
    const ChildResult result = Run(usage.arguments);
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.errors, Lines({"halvex-install: " + usage.reason,
                                    "Try 'halvex-install --help' for more information."}));
    EXPECT_EQ(ToolboxEntries(), std::vector<std::string>{});
    EXPECT_FALSE(PathExists(NmakeLog()));
  }
  // Nothing went into the root of the drive the runs were started on.
  const std::string root = work.Path().substr(0, work.Path().find(Separator) + 1);
  EXPECT_FALSE(PathExists(root + "Path.incl")) << root;
}

TEST_F(HalvexInstallProgram, HelpAndVersionPrintAndDoNothingElse) {
  const struct {
    Arguments arguments;
    std::string output;
  } cases[] = {
      {{"--help"}, HelpText},
      {{"-h"}, HelpText},
      {{"/?"}, HelpText},
      {{"--halvex-dir", ToolboxDir, "--help"}, HelpText},
      {{"--version"}, Lines({std::string("halvex-install ") + HALVEX_VERSION})},
  };
  for (const auto& request : cases) {
    SCOPED_TRACE(request.arguments.back());
    const ChildResult result = Run(request.arguments);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.output, request.output);
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(ToolboxEntries(), std::vector<std::string>{});
    EXPECT_FALSE(PathExists(NmakeLog()));
  }
}

// Output that cannot be written decides nothing: both files are replaced
// and the build starts all the same; only the exit status and a line on
// stderr tell of it.
TEST_F(HalvexInstallProgram, LostOutputChangesNothingButTheExitStatus) {
#ifdef _WIN32
  constexpr std::uint32_t BrokenPipeError = ERROR_NO_DATA;
#else
  constexpr std::uint32_t BrokenPipeError = EPIPE;
#endif
  const struct {
    const char* what;
    Arguments arguments;
    ChildOutput output;
    std::uint32_t error;
    bool installs;
  } cases[] = {
      {"install, broken pipe",
       {"--halvex-dir", ToolboxDir, "--scilab-dir", ScilabDir},
       ChildOutput::BrokenPipe,
       BrokenPipeError,
       true},
      {"help, broken pipe", {"--help"}, ChildOutput::BrokenPipe, BrokenPipeError, false},
#ifndef _WIN32
      {"install, full device",
       {"--halvex-dir", ToolboxDir, "--scilab-dir", ScilabDir, "--no-build"},
       ChildOutput::FullDevice,
       ENOSPC,
       true},
      {"version, full device", {"--version"}, ChildOutput::FullDevice, ENOSPC, false},
      // Closed, descriptor 1 would go to the first file opened: the lock.
      {"install, closed",
       {"--halvex-dir", ToolboxDir, "--scilab-dir", ScilabDir, "--no-build"},
       ChildOutput::Closed,
       EBADF,
       true},
      {"help, closed", {"--help"}, ChildOutput::Closed, EBADF, false},
#endif
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFileBytes(work / (ToolboxDir + Separator + "Path.incl"), "old\r\n");
    WriteFileBytes(work / (ToolboxDir + Separator + "halvex.sce"), "old\r\n");
    ChildRun run = Program(c.arguments, Nmake::OnSearchPath);
    run.output = c.output;
    const ChildResult result = RunToEnd(run);

    EXPECT_EQ(result.exitStatus, 4);
    EXPECT_EQ(result.errors, Lines({"halvex-install: " +
                                    PlatformLine("Cannot write to standard output", c.error)}));
    EXPECT_EQ(Installed("Path.incl"), c.installs ? ExpectedPathIncl : "old\r\n");
    EXPECT_EQ(Installed("halvex.sce"), c.installs ? ExpectedLoaderScript : "old\r\n");
    EXPECT_EQ(ToolboxEntries(), WithLockFileLeft({"Path.incl", "halvex.sce"}));
  }
  // The one run that starts the build has started it.
  EXPECT_EQ(WaitForNmakeLog(), "command=nmake /f Makefile.mak\ncwd=" + work.Path() +
                                   "\nshow=" + BuildShowRequest + "\n");
  RemoveWorkOnceTheBuildHasEnded();
}

// --wait: the run ends only after the build has (the stand-in nmake notes
// its release before it ends), with 0 for a build that succeeded and 5,
// its status named, for one that failed.
TEST_F(HalvexInstallProgram, WaitEndsWithTheBuildAndSaysHowItWent) {
  const std::string release = records / "release";
  const struct {
    const char* buildStatus;
    int status;
    std::string errors;
  } cases[] = {
      {"0", 0, ""},
      {"7", 5,
       Lines({"halvex-install: The build \"nmake /f Makefile.mak\" failed with exit code 7."})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.buildStatus);
    std::filesystem::remove(std::filesystem::u8path(NmakeLog()));
    std::filesystem::remove(std::filesystem::u8path(release));
    ChildRun run = Program({"--halvex-dir", ToolboxDir, "--wait"}, Nmake::OnSearchPath);
    run.environment.push_back({"HALVEX_FAKE_NMAKE_EXIT", c.buildStatus});
    run.environment.push_back({"HALVEX_FAKE_NMAKE_HOLD", release});
    RunningChild child(run);
    const std::string started = WaitForNmakeLog();
    EXPECT_EQ(started, "command=nmake /f Makefile.mak\ncwd=" + work.Path() +
                           "\nshow=" + BuildShowRequest + "\n");
    WriteFileBytes(release, "");
    const ChildResult result = child.Wait();
    EXPECT_EQ(result.exitStatus, c.status);
    EXPECT_EQ(result.output,
              WroteBothFiles + Lines({"Started nmake /f Makefile.mak in " + work.Path()}));
    EXPECT_EQ(result.errors, c.errors);
    EXPECT_EQ(ReadFileBytes(NmakeLog()), started + "released\n") << "it ended before the build";
  }
  RemoveWorkOnceTheBuildHasEnded();
}

// A failed run whose output is lost as well keeps its own status, 1 or 3:
// what failed matters more than what could not be told. Its stderr is the
// failure's line as a run with its output gives it, then the lost output's.
TEST_F(HalvexInstallProgram, LostOutputKeepsAFailedRunsOwnStatus) {
#ifdef _WIN32
  constexpr std::uint32_t BrokenPipeError = ERROR_NO_DATA;
#else
  constexpr std::uint32_t BrokenPipeError = EPIPE;
#endif
  ScratchDirectory downloads;
  const std::string toolbox = work / ToolboxDir;
  const struct {
    const char* what;
    bool scriptIsADirectory;  // halvex.sce cannot be replaced
    std::string directory;    // where it runs
    int status;
  } cases[] = {
      {"halvex.sce a directory", true, work.Path(), 1},
      {"no Makefile.mak", false, downloads.Path(), 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string script = toolbox + Separator + "halvex.sce";
    if (c.scriptIsADirectory) MakeDirectory(script);
    ChildRun run = Program({"--halvex-dir", toolbox}, Nmake::OnSearchPath);
    run.workingDirectory = c.directory;
    const ChildResult told = RunToEnd(run);
    ASSERT_EQ(told.exitStatus, c.status);
    ASSERT_NE(told.output, "");
    run.output = ChildOutput::BrokenPipe;
    const ChildResult lost = RunToEnd(run);
    EXPECT_EQ(lost.exitStatus, c.status);
    EXPECT_EQ(
        lost.errors,
        told.errors + Lines({"halvex-install: " +
                             PlatformLine("Cannot write to standard output", BrokenPipeError)}));
    if (c.scriptIsADirectory) std::filesystem::remove(std::filesystem::u8path(script));
  }
  EXPECT_FALSE(PathExists(NmakeLog()));
}

#ifdef _WIN32
// A console of the test's own with the given output code page (as after
// "chcp"), which the programs it starts share, for as long as it lives;
// the test's standard handles stay as they were.
class SharedConsole {
 public:
  explicit SharedConsole(UINT outputCodePage)
      : standard_{GetStdHandle(STD_INPUT_HANDLE), GetStdHandle(STD_OUTPUT_HANDLE),
                  GetStdHandle(STD_ERROR_HANDLE)} {
    FreeConsole();
    made_ = AllocConsole() && SetConsoleOutputCP(outputCodePage);
    EXPECT_TRUE(made_) << "error " << GetLastError();
  }
  ~SharedConsole() {
    FreeConsole();
    SetStdHandle(STD_INPUT_HANDLE, standard_[0]);
    SetStdHandle(STD_OUTPUT_HANDLE, standard_[1]);
    SetStdHandle(STD_ERROR_HANDLE, standard_[2]);
  }
  SharedConsole(const SharedConsole&) = delete;
  SharedConsole& operator=(const SharedConsole&) = delete;

 private:
  HANDLE standard_[3];
  bool made_ = false;
};

// What cmd's "for /f" and PowerShell decode a program's output with is the
// console's code page: the whole run, stdout and stderr, is in it when the
// directories fit it, with the program's own ellipsis as "..." (the wait
// line's, a shortened path's), so ASCII input gives ASCII output; else,
// and after chcp 65001, every line is in UTF-8.
TEST_F(HalvexInstallProgram, OutputToFilesIsInOneEncodingForTheWholeRun) {
  ASSERT_EQ(GetOEMCP(), 437u) << "these bytes are code page 437's";
  const std::string xs(110, 'x');  // long enough to be shown shortened
  const std::string front = xs.substr(0, 43), back = xs.substr(0, 49);
  const std::string grosse =
      "Gr\xC3\xBC\xC3\x9F"
      "e-";  // "Grüße-" in UTF-8
  const std::string grosse437 =
      "Gr\x81\xE1"
      "e-";                                     // and in code page 437
  const std::string euro = "5 \xE2\x82\xAC-";   // not in 437 (in 1252, the files')
  const std::string ellipsis = "\xE2\x80\xA6";  // "…" in UTF-8
  const struct {
    const char* what;
    std::string directory;  // as typed (UTF-8), relative to the work directory
    UINT consoleCodePage;   // of a console the run shares; 0: none (then the OEM one)
    std::string shown;      // as the output holds it
    std::string shortened;  // its first and last 49 characters, as the output holds them
    std::string ellipsis;
  } cases[] = {
      {"ASCII", "tools-" + xs, 0, "tools-" + xs, "tools-" + front + "..." + back, "..."},
      {"in code page 437", grosse + xs, 0, grosse437 + xs, grosse437 + front + "..." + back, "..."},
      {"not in code page 437", euro + xs, 0, euro + xs, euro + xs.substr(0, 45) + ellipsis + back,
       ellipsis},
      {"after chcp 65001", "65001-" + grosse + xs, CP_UTF8, "65001-" + grosse + xs,
       "65001-" + grosse + xs.substr(0, 37) + ellipsis + back, ellipsis},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MakeDirectory(work / c.directory);
    std::optional<SharedConsole> console;
    if (c.consoleCodePage != 0) console.emplace(c.consoleCodePage);
    // Another installation holds the directory, until the run says that
    // it waits.
    auto other = std::make_unique<InstallLock>(work / c.directory, 0, SystemFileSystem(),
                                               SystemLockFiles(), nullptr, SystemClock());
    ASSERT_TRUE(other->Taken());
    RunningChild child(Program({"--halvex-dir", c.directory, "--no-build"}, Nmake::OnSearchPath));
    const std::string waitLine =
        Lines({"halvex-install: Waiting for another installation into \"" + c.shortened +
               "\" to finish (at most 30 seconds)" + c.ellipsis});
    EXPECT_TRUE(WaitFor([&] { return child.ErrorsSoFar() == waitLine; }, 30))
        << child.ErrorsSoFar();
    other.reset();
    const ChildResult result = child.Wait();
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.output,
              Lines({"Wrote " + c.shown + "\\Path.incl", "Wrote " + c.shown + "\\halvex.sce"}));
    EXPECT_EQ(result.errors, waitLine);
  }
}

// Started without arguments by anything but the desktop shell (a script's
// "start /wait", a parent without a console, as a scheduled task, a
// service or a deployment agent is), it installs with the documented
// defaults at once and never waits for Enter.
// A shell window is there while it runs (Wine 8's desktop has none: the
// test's own stands in), so this is the half of the rule where the parent
// is not the shell window's owner.
TEST_F(HalvexInstallProgram, WithoutArgumentsFromAnythingButTheShellItInstallsTheDefaults) {
  HWND standIn = nullptr;
  if (GetShellWindow() == nullptr) {
    standIn = CreateWindowExW(0, L"STATIC", L"shell", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                              nullptr, nullptr);
    ASSERT_NE(standIn, nullptr) << "error " << GetLastError();
    if (!SetShellWindow(standIn)) {
      const DWORD error = GetLastError();
      DestroyWindow(standIn);
      GTEST_SKIP() << "no shell window, and none could be set up: error " << error;
    }
  }
  const std::string DefaultHalvexDir = "C:\\scilab\\halvex";
  std::vector<std::string> created;
  for (const std::string& directory : {std::string("C:\\scilab"), DefaultHalvexDir}) {
    if (!PathExists(directory)) {
      MakeDirectory(directory);
      created.insert(created.begin(), directory);
    }
  }
  const auto removeInstalled = [&] {
    for (const char* name : {"Path.incl", "halvex.sce"}) {
      DeleteFileW(ToUtf16(DefaultHalvexDir + "\\" + name).c_str());
    }
  };
  const std::string program = BuildTreePath(HALVEX_INSTALL_PROGRAM);
  const struct {
    const char* what;
    std::string starter;
    Arguments arguments;
  } cases[] = {
      {"cmd /c start /wait", "C:\\windows\\system32\\cmd.exe", {"/c", "start", "/wait", program}},
      {"a parent without a console", BuildTreePath(HALVEX_CONSOLE_LESS_PARENT), {program}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    removeInstalled();
    std::filesystem::remove(std::filesystem::u8path(NmakeLog()));
    ChildRun run = Program({}, Nmake::OnSearchPath);
    run.program = c.starter;
    run.arguments = c.arguments;
    const ChildResult result = RunToEnd(run);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(ReadFileBytes(DefaultHalvexDir + "\\Path.incl"),
              testing::ExpectedPathIncl("C:/scilab/scilab-2.6", "C:/scilab/halvex",
                                        "C:\\scilab\\halvex", "C:\\scilab\\scilab-2.6"));
    EXPECT_EQ(ReadFileBytes(DefaultHalvexDir + "\\halvex.sce"),
              testing::ExpectedLoaderScript("C:/scilab/halvex"));
    EXPECT_EQ(WaitForNmakeLog(), "command=nmake /f Makefile.mak\ncwd=" + work.Path() +
                                     "\nshow=" + BuildShowRequest + "\n");
  }
  removeInstalled();
  for (const std::string& directory : created) RemoveDirectoryW(ToUtf16(directory).c_str());
  RemoveWorkOnceTheBuildHasEnded();
  if (standIn) DestroyWindow(standIn);
}

// An nmake.exe dropped beside the installer (in a download folder) or
// into the current directory never runs: nmake comes from the PATH
// directories alone, and without one there the build is not started.
TEST_F(HalvexInstallProgram, PlantedNmakeBesideTheExeOrInTheCurrentDirectoryNeverRuns) {
  ScratchDirectory downloads;
  const std::string copy = downloads / "halvex-install.exe";
  const auto copyFile = [](const std::string& from, const std::string& to) {
    std::filesystem::copy_file(std::filesystem::u8path(from), std::filesystem::u8path(to));
  };
  copyFile(BuildTreePath(HALVEX_INSTALL_PROGRAM), copy);
  for (const std::string& folder : {downloads.Path(), work.Path()}) {
    copyFile(BuildTreePath(HALVEX_PLANTED_NMAKE), folder + "\\nmake.exe");
  }
  const struct {
    const char* what;
    Nmake nmake;
    int status;
    std::string output;
    std::string errors;
  } cases[] = {
      {"no nmake on PATH", Nmake::Missing, 3, WroteBothFiles,
       NmakeMissingLine(ToolboxDirInOutput, work.Path())},
      {"the stand-in on PATH", Nmake::OnSearchPath, 0,
       WroteBothFiles + Lines({"Started nmake /f Makefile.mak in " + work.Path()}), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ChildRun run = Program({"--scilab-dir", ScilabDir, "--halvex-dir", ToolboxDir}, c.nmake);
    run.program = copy;
    const ChildResult result = RunToEnd(run);
    EXPECT_EQ(result.exitStatus, c.status);
    EXPECT_EQ(result.output, c.output);
    EXPECT_EQ(result.errors, c.errors);
  }
  // Only the stand-in ran.
  EXPECT_EQ(WaitForNmakeLog(), "command=nmake /f Makefile.mak\ncwd=" + work.Path() +
                                   "\nshow=" + BuildShowRequest + "\n");
  EXPECT_FALSE(PathExists(downloads / "planted-nmake-ran"));
  EXPECT_FALSE(PathExists(work / "planted-nmake-ran"));
  RemoveWorkOnceTheBuildHasEnded();
}

// The Visual C++ build tools as halvex-install finds them where PATH has
// no nmake (build_tools_stand_in.h).
class BuildToolsStandIn : public BuildToolsStandInFor {
 public:
  explicit BuildToolsStandIn(const std::string& installation)
      : BuildToolsStandInFor(installation, BuildTreePath(HALVEX_FAKE_VSWHERE),
                             BuildTreePath(HALVEX_FAKE_NMAKE_DIR)) {}
  // The run asks the locator, which notes how it was asked in `log`.
  void AskedBy(ChildRun& run, const std::string& log) const {
    for (auto& variable : AskingVariables(log)) run.environment.push_back(variable);
  }
};

// Where the tools are looked for, a name with what cmd.exe would read as
// its own ("&", "^", "!", parentheses, spaces) unless it is quoted right.
std::string StandInInstallation() {
  return SystemBuildTools().ProgramFilesX86() +
         "\\Microsoft Visual Studio\\Halvex Test R&D ^1 (x86)!";
}

class BuildToolsProgram : public HalvexInstallProgram {
 protected:
  std::string LocatorLog() const { return records / "vswhere.log"; }
  std::string StartedThroughTools(const BuildToolsStandIn& tools) const {
    return Lines({"Started nmake /f Makefile.mak with the Visual C++ build tools of \"" +
                  tools.vcvars + "\" in " + work.Path()});
  }
  // The stand-in nmake's record, with the program that started it. Through
  // cmd.exe the maximized window is cmd's console, which nmake shares: cmd
  // starts it with no show request of its own.
  std::string NmakeRecord(const std::string& parent) const {
    const std::string show = parent == "cmd.exe" ? "none" : BuildShowRequest;
    return "command=nmake /f Makefile.mak\ncwd=" + work.Path() + "\nshow=" + show +
           "\nparent=" + parent + "\n";
  }
  // Its record before it is released, started directly or through cmd.exe.
  std::string HeldRecord(Nmake nmake) const {
    return "command=nmake /f Makefile.mak\ncwd=" + work.Path() +
           "\nshow=" + (nmake == Nmake::Missing ? "none" : BuildShowRequest) + "\n";
  }
};

// Found by the locator, the build runs through the system's cmd.exe after
// the tools' vcvars32.bat, in the run's current directory, and the start
// line names the script.
// (--wait keeps halvex-install there for the stand-in nmake to name its
// parent.)
TEST_F(BuildToolsProgram, FoundByTheLocatorTheBuildRunsInTheirEnvironment) {
  const BuildToolsStandIn tools(StandInInstallation());
  ChildRun run =
      Program({"--halvex-dir", ToolboxDir, "--scilab-dir", ScilabDir, "--wait"}, Nmake::Missing);
  tools.AskedBy(run, LocatorLog());
  run.environment.push_back({"HALVEX_FAKE_NMAKE_PARENT", "1"});
  const ChildResult result = RunToEnd(run);
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.output, WroteBothFiles + StartedThroughTools(tools));
  EXPECT_EQ(result.errors, "");
  EXPECT_EQ(Installed("Path.incl"), ExpectedPathIncl);
  EXPECT_EQ(ReadFileBytes(LocatorLog()),
            "\"" + tools.locator +
                "\" -utf8 -latest -products * -requires "
                "Microsoft.VisualStudio.Component.VC.Tools.x86.x64 -property installationPath\n");
  EXPECT_EQ(WaitForNmakeLog(), NmakeRecord("cmd.exe"));
  RemoveWorkOnceTheBuildHasEnded();
}

// A script in a folder whose list lets everyone write is not run: exit 3,
// and the message says why and what to do.
TEST_F(BuildToolsProgram, ToolsWhereOthersMayChangeThemAreNotRun) {
  ScratchDirectory open;
  const BuildToolsStandIn tools(open / "BuildTools");
  PSECURITY_DESCRIPTOR everyoneWrites = nullptr;
  ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(
      L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FA;;;WD)", SDDL_REVISION_1, &everyoneWrites,
      nullptr));
  const BOOL set =
      SetFileSecurityW(ToUtf16(open.Path()).c_str(), DACL_SECURITY_INFORMATION, everyoneWrites);
  LocalFree(everyoneWrites);
  ASSERT_TRUE(set) << "error " << GetLastError();
  ChildRun run = Program({"--halvex-dir", ToolboxDir, "--scilab-dir", ScilabDir}, Nmake::Missing);
  tools.AskedBy(run, LocatorLog());
  const ChildResult result = RunToEnd(run);
  EXPECT_EQ(result.exitStatus, 3);
  EXPECT_EQ(result.output, WroteBothFiles);
  EXPECT_EQ(result.errors,
            Lines({"halvex-install: Path.incl and halvex.sce were written in the Halvex "
                   "directory \"" +
                   ToolboxDirInOutput +
                   "\", but the build could not be started in the current directory, \"" +
                   work.Path() + "\". The Visual C++ build tools' \"" + tools.vcvars +
                   "\" lies where users other than the administrators may change it, so it was "
                   "not run. " +
                   BuildAdvice}));
  EXPECT_FALSE(PathExists(NmakeLog()));
}

// Where PATH has nmake, it is started as it always was: directly, the
// locator never asked.
TEST_F(BuildToolsProgram, NmakeOnThePathStartsWithoutCmdInBetween) {
  const BuildToolsStandIn tools(StandInInstallation());
  ChildRun run = Program({"--halvex-dir", ToolboxDir, "--scilab-dir", ScilabDir, "--wait"},
                         Nmake::OnSearchPath);
  tools.AskedBy(run, LocatorLog());
  run.environment.push_back({"HALVEX_FAKE_NMAKE_PARENT", "1"});
  const ChildResult result = RunToEnd(run);
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.output,
            WroteBothFiles + Lines({"Started nmake /f Makefile.mak in " + work.Path()}));
  EXPECT_EQ(WaitForNmakeLog(), NmakeRecord("halvex-install.exe"));
  EXPECT_FALSE(PathExists(LocatorLog()));
  RemoveWorkOnceTheBuildHasEnded();
}

// --wait through the tools, as from PATH (WaitEndsWithTheBuildAndSaysHowItWent):
// cmd.exe's status is nmake's.
TEST_F(BuildToolsProgram, WaitEndsWithTheBuildAndSaysHowItWent) {
  const BuildToolsStandIn tools(StandInInstallation());
  const std::string release = records / "release";
  const struct {
    const char* what;
    Nmake nmake;
    const char* buildStatus;
    int status;
    std::string errors;
  } cases[] = {
      {"through the tools, built", Nmake::Missing, "0", 0, ""},
      {"through the tools, failed", Nmake::Missing, "2", 5,
       Lines({"halvex-install: The build \"nmake /f Makefile.mak\" failed with exit code 2."})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(std::filesystem::u8path(NmakeLog()));
    std::filesystem::remove(std::filesystem::u8path(release));
    ChildRun run = Program({"--halvex-dir", ToolboxDir, "--wait"}, c.nmake);
    tools.AskedBy(run, LocatorLog());
    run.environment.push_back({"HALVEX_FAKE_NMAKE_EXIT", c.buildStatus});
    run.environment.push_back({"HALVEX_FAKE_NMAKE_HOLD", release});
    RunningChild child(run);
    const std::string started = WaitForNmakeLog();
    EXPECT_EQ(started, HeldRecord(c.nmake));
    WriteFileBytes(release, "");
    const ChildResult result = child.Wait();
    EXPECT_EQ(result.exitStatus, c.status);
    EXPECT_EQ(result.output,
              WroteBothFiles + (c.nmake == Nmake::Missing
                                    ? StartedThroughTools(tools)
                                    : Lines({"Started nmake /f Makefile.mak in " + work.Path()})));
    EXPECT_EQ(result.errors, c.errors);
    EXPECT_EQ(ReadFileBytes(NmakeLog()), started + "released\n") << "it ended before the build";
  }
  RemoveWorkOnceTheBuildHasEnded();
}

// Without --wait a build that runs on does not hold the run: it has ended,
// with 0, while the build still waits to be released.
TEST_F(BuildToolsProgram, WithoutWaitALongBuildDoesNotHoldTheRun) {
  const BuildToolsStandIn tools(StandInInstallation());
  const std::string release = records / "release";
  for (const Nmake nmake : {Nmake::OnSearchPath, Nmake::Missing}) {
    SCOPED_TRACE(nmake == Nmake::Missing ? "through the tools" : "from PATH");
    std::filesystem::remove(std::filesystem::u8path(NmakeLog()));
    std::filesystem::remove(std::filesystem::u8path(release));
    ChildRun run = Program({"--halvex-dir", ToolboxDir}, nmake);
    tools.AskedBy(run, LocatorLog());
    run.environment.push_back({"HALVEX_FAKE_NMAKE_EXIT", "7"});
    run.environment.push_back({"HALVEX_FAKE_NMAKE_HOLD", release});
    const ChildResult result = RunToEnd(run);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.errors, "");
    const std::string started = WaitForNmakeLog();
    EXPECT_EQ(started, HeldRecord(nmake));
    WriteFileBytes(release, "");
    EXPECT_TRUE(WaitFor([&] { return ReadFileBytes(NmakeLog()) == started + "released\n"; }, 30));
  }
  RemoveWorkOnceTheBuildHasEnded();
}

// Run in a job, as a remote session runs its commands: where the job lets
// its processes leave it, the build starts outside it and outlives the
// job; where it does not, the build stays in it (and is still started).
TEST_F(HalvexInstallProgram, TheBuildLeavesAJobThatAllowsIt) {
  const struct {
    const char* what;
    DWORD limits;
    std::string job;
  } cases[] = {
      {"breakaway allowed", JOB_OBJECT_LIMIT_BREAKAWAY_OK, "outside"},
      {"breakaway not allowed", 0, "inside"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(std::filesystem::u8path(NmakeLog()));
    const HANDLE job = CreateJobObjectW(nullptr, nullptr);
    ASSERT_NE(job, nullptr) << "error " << GetLastError();
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = c.limits;
    ASSERT_TRUE(
        SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits))
        << "error " << GetLastError();
    // halvex-install is put in the job before it runs (started held),
    // with PATH, the stand-in nmake's variables and what Wine needs.
    ChildRun run = Program({"--halvex-dir", ToolboxDir, "--wait"}, Nmake::OnSearchPath);
    run.environment.push_back({"HALVEX_FAKE_NMAKE_JOB", "1"});
    run.environment.push_back({"HALVEX_FAKE_NMAKE_PARENT", "1"});
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    std::wstring commandLine = L"\"" + ToUtf16(BuildTreePath(HALVEX_INSTALL_PROGRAM)) +
                               L"\" --halvex-dir \"" + ToUtf16(ToolboxDir) + L"\" --wait";
    std::wstring environment;
    for (const auto& variable : run.environment) {
      environment += ToUtf16(variable.first + "=" + variable.second) + L'\0';
    }
    for (const wchar_t* name : {L"SystemRoot", L"WINDIR", L"TEMP", L"TMP"}) {
      wchar_t value[1024];
      const DWORD length = GetEnvironmentVariableW(name, value, 1024);
      if (length > 0 && length < 1024) {
        environment += std::wstring(name) + L"=" + std::wstring(value, length) + L'\0';
      }
    }
    environment += L'\0';
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE,
                               CREATE_SUSPENDED | CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW,
                               environment.data(), ToUtf16(work.Path()).c_str(), &startup,
                               &process))
        << "error " << GetLastError();
    const BOOL assigned = AssignProcessToJobObject(job, process.hProcess);
    const DWORD assignError = GetLastError();
    ResumeThread(process.hThread);
    CloseHandle(process.hThread);
    EXPECT_EQ(WaitForSingleObject(process.hProcess, 60000), static_cast<DWORD>(WAIT_OBJECT_0));
    DWORD exitCode = 99;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hProcess);
    CloseHandle(job);
    ASSERT_TRUE(assigned) << "error " << assignError;
    EXPECT_EQ(exitCode, 0u);
    EXPECT_EQ(ReadFileBytes(NmakeLog()), "command=nmake /f Makefile.mak\ncwd=" + work.Path() +
                                             "\nshow=" + BuildShowRequest +
                                             "\nparent=halvex-install.exe\njob=" + c.job + "\n");
  }
  RemoveWorkOnceTheBuildHasEnded();
}

// The rows of a console's screen, without their trailing blanks, up to the
// last one that holds anything.
std::vector<std::string> ScreenRows(HANDLE screen) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(screen, &info)) return {};
  std::vector<std::string> rows;
  std::wstring row(static_cast<size_t>(info.dwSize.X), L' ');
  for (SHORT y = 0; y < info.dwSize.Y; ++y) {
    DWORD read = 0;
    ReadConsoleOutputCharacterW(screen, row.data(), static_cast<DWORD>(row.size()), {0, y}, &read);
    const size_t end = row.find_last_not_of(L' ', read ? read - 1 : 0);
    rows.push_back(FromUtf16(end == std::wstring::npos ? L"" : row.substr(0, end + 1)));
  }
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  return rows;
}

// A double-click in Explorer: the desktop shell starts it, alone on a
// console of its own. The test takes the shell's part: it owns the shell
// window (which the Wine desktop leaves free) while it makes a console,
// starts the program on it, held, lets go of the console and only then
// lets it run, keeping handles to its screen and its keyboard.
TEST_F(HalvexInstallProgram, StartedByTheDesktopShellItShowsTheHelpAndWaitsForEnter) {
  // Wine 8's desktop leaves the shell window free; Wine 10's explorer takes
  // it, and only its owner could then stand in for the shell. The choice
  // itself is tested in process, with a stand-in for how it was started.
  if (GetShellWindow() != nullptr) GTEST_SKIP() << "another shell owns this desktop";
  const HWND shell = CreateWindowExW(0, L"STATIC", L"shell", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                     nullptr, nullptr);
  ASSERT_NE(shell, nullptr) << "error " << GetLastError();
  if (!SetShellWindow(shell)) {
    // Wine 10 refuses the part to a window of this process where its
    // desktop has not made one yet: the premise is missing, not the rule.
    const DWORD refused = GetLastError();
    DestroyWindow(shell);
    if (refused == ERROR_INVALID_WINDOW_HANDLE) {
      GTEST_SKIP() << "this desktop lets no test process stand in for the shell (error 1400)";
    }
    FAIL() << "SetShellWindow: error " << refused;
  }
  const HANDLE standard[] = {GetStdHandle(STD_INPUT_HANDLE), GetStdHandle(STD_OUTPUT_HANDLE),
                             GetStdHandle(STD_ERROR_HANDLE)};
  FreeConsole();
  ASSERT_TRUE(AllocConsole()) << "error " << GetLastError();
  SECURITY_ATTRIBUTES shared{sizeof shared, nullptr, FALSE};
  const HANDLE keyboard =
      CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  &shared, OPEN_EXISTING, 0, nullptr);
  const HANDLE screen =
      CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  &shared, OPEN_EXISTING, 0, nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  std::wstring commandLine = L"halvex-install";
  PROCESS_INFORMATION process{};
  const BOOL started = CreateProcessW(ToUtf16(BuildTreePath(HALVEX_INSTALL_PROGRAM)).c_str(),
                                      commandLine.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED,
                                      nullptr, ToUtf16(work.Path()).c_str(), &startup, &process);
  const DWORD startError = GetLastError();
  FreeConsole();
  SetStdHandle(STD_INPUT_HANDLE, standard[0]);
  SetStdHandle(STD_OUTPUT_HANDLE, standard[1]);
  SetStdHandle(STD_ERROR_HANDLE, standard[2]);
  ASSERT_TRUE(started) << "error " << startError;
  ResumeThread(process.hThread);
  CloseHandle(process.hThread);

  std::vector<std::string> expected = HelpLines;
  for (const char* line :
       {"", "Nothing was installed: run halvex-install from a Command Prompt or a script.",
        "Press Enter to close this window."}) {
    expected.push_back(line);
  }

  // Shown, and still running: it waits. The screen is read until it has
  // the prompt and stops changing: a loaded machine may not have drawn
  // all of it at the first look.
  std::vector<std::string> shown, before;
  const bool prompted = WaitFor(
      [&] {
        before = std::move(shown);
        shown = ScreenRows(screen);
        return !shown.empty() && shown.back() == expected.back() && shown == before;
      },
      30);
  EXPECT_TRUE(prompted);
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(WaitForSingleObject(process.hProcess, 0), static_cast<DWORD>(WAIT_TIMEOUT))
      << "it ended without waiting";

  INPUT_RECORD enter[2]{};
  for (int i = 0; i < 2; ++i) {
    enter[i].EventType = KEY_EVENT;
    enter[i].Event.KeyEvent.bKeyDown = i == 0;
    enter[i].Event.KeyEvent.wRepeatCount = 1;
    enter[i].Event.KeyEvent.wVirtualKeyCode = VK_RETURN;
    enter[i].Event.KeyEvent.uChar.UnicodeChar = L'\r';
  }
  DWORD written = 0;
  EXPECT_TRUE(WriteConsoleInputW(keyboard, enter, 2, &written));
  EXPECT_EQ(WaitForSingleObject(process.hProcess, 30000), static_cast<DWORD>(WAIT_OBJECT_0))
      << "Enter did not end it";
  TerminateProcess(process.hProcess, 1);
  DWORD exitCode = 99;
  GetExitCodeProcess(process.hProcess, &exitCode);
  EXPECT_EQ(exitCode, 0u);
  CloseHandle(process.hProcess);
  CloseHandle(keyboard);
  CloseHandle(screen);
  DestroyWindow(shell);
  EXPECT_EQ(ToolboxEntries(), std::vector<std::string>{});
  EXPECT_EQ(DirectoryEntries(work.Path()), (std::vector<std::string>{"Makefile.mak", "tools"}));
}
#endif

}  // namespace
}  // namespace halvex::testing

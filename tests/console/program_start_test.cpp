// What a run without arguments does, by how it was started: the decision
// from the system's process ids, and the shell's path through a stand-in
// for the system's answer.
#include "console/program_start.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>

#include "platform/win32/utf16_win32.h"
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "console/command_line.h"
#include "tests/console/help_lines.h"
#include "console/halvex_install.h"
#include "tests/support/test_environment.h"
#include "tests/support/test_files.h"

namespace halvex::console {
namespace {

TEST(IsChildOfTheShell, OnlyAParentThatOwnsTheShellWindow) {
  const struct {
    const char* what;
    std::uint32_t parent;
    std::uint32_t shell;
    bool byTheShell;
  } cases[] = {
      {"the shell's child", 1234, 1234, true},
      {"another parent (a script, cmd's start, a task, a service)", 1234, 88, false},
      {"no shell window", 1234, 0, false},
      // Under Wine a program started from Unix has parent 0, and the
      // desktop may have no shell: unknown is not a match.
      {"neither known", 0, 0, false},
      {"parent unknown", 0, 88, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(IsChildOfTheShell(c.parent, c.shell), c.byTheShell);
  }
}

// Whether a run without arguments waits, from what the system says of its
// start, through the seam the program asks. Explorer ids: 40 owns the
// shell window, 52 is a folder window's process of its own.
TEST(StartedByExplorer, OnlyExplorerWhetherOrNotItOwnsTheShellWindow) {
  constexpr std::uint32_t Shell = 40, FolderWindow = 52, Other = 77;
  const struct {
    const char* what;
    StartFacts facts;  // parent, shell owner, explorer.exe, created before, alone on its console
    bool waits;
  } cases[] = {
      {"a double-click on the desktop (the shell window's owner)",
       {Shell, Shell, true, true, true},
       true},
      {"a double-click in a folder window of its own process",
       {FolderWindow, Shell, true, true, true},
       true},
      {"the shell window's owner that is no explorer.exe (Wine's stand-in)",
       {Shell, Shell, false, true, true},
       true},
      {"explorer.exe on a desktop without a shell window",
       {FolderWindow, 0, true, true, true},
       true},
      {"a shell window exists and the parent is not its owner",
       {Other, Shell, false, true, true},
       false},
      {"the shell owner's id, reused by a process created after this one",
       {Shell, Shell, false, false, true},
       false},
      {"explorer.exe's id, reused by a process created after this one",
       {FolderWindow, Shell, true, false, true},
       false},
      {"a script or terminal: its console has others on it",
       {Other, Shell, false, true, false},
       false},
      {"cmd's start /wait: a console of its own, cmd the parent",
       {Other, Shell, false, true, true},
       false},
      {"a scheduled task or Start-Process", {Other, Shell, false, true, true}, false},
      {"a service: no console at all", {Other, 0, false, true, false}, false},
      {"explorer.exe, but on a console with others",
       {FolderWindow, Shell, true, true, false},
       false},
      {"parent not known (Wine started from Unix)", {0, 0, false, false, true}, false},
      {"parent not known, a shell window", {0, Shell, false, false, true}, false},
  };
  struct Told final : ProgramStartFromFacts {
    explicit Told(const StartFacts& told) : facts(told) {}
    StartFacts Facts() override { return facts; }
    void WaitForEnter() override {}
    StartFacts facts;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Told start(c.facts);
    EXPECT_EQ(start.ByTheDesktopShell(), c.waits);
  }
}

// OutputToFile: this process's standard output (the handle on Windows,
// descriptor 1 on POSIX), where the program writes its lines, sent to the
// file `path` for the object's life.
#ifdef _WIN32
constexpr char LineEnd[] = "\r\n";

class OutputToFile {
 public:
  explicit OutputToFile(const std::string& path) : saved_(GetStdHandle(STD_OUTPUT_HANDLE)) {
    file_ = CreateFileW(ToUtf16(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                        nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(file_, INVALID_HANDLE_VALUE) << path;
    EXPECT_TRUE(SetStdHandle(STD_OUTPUT_HANDLE, file_));
  }
  ~OutputToFile() {
    SetStdHandle(STD_OUTPUT_HANDLE, saved_);
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
  }
  OutputToFile(const OutputToFile&) = delete;
  OutputToFile& operator=(const OutputToFile&) = delete;

 private:
  HANDLE saved_;
  HANDLE file_;
};
#else
constexpr char LineEnd[] = "\n";

class OutputToFile {
 public:
  explicit OutputToFile(const std::string& path) {
    std::fflush(stdout);
    saved_ = dup(STDOUT_FILENO);
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    EXPECT_NE(file, -1) << path;
    EXPECT_EQ(dup2(file, STDOUT_FILENO), STDOUT_FILENO);
    if (file != -1) close(file);
  }
  ~OutputToFile() {
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
  }
  OutputToFile(const OutputToFile&) = delete;
  OutputToFile& operator=(const OutputToFile&) = delete;

 private:
  int saved_;
};
#endif

// The system's answer, put in place; it notes what had been shown when the
// program began to wait, if told how to see it.
class ShellStart final : public ProgramStart {
 public:
  bool ByTheDesktopShell() override { return true; }
  void WaitForEnter() override {
    ++waits;
    if (shown) shownAtWait = shown();
  }
  int waits = 0;
  std::function<std::string()> shown;
  std::string shownAtWait;
};

// Started by the shell without arguments, it shows its help (on this
// process's output), waits once for Enter and installs nothing, whatever
// the defaults hold.
TEST(ShellStart, ShowsTheHelpAndWaitsInsteadOfInstalling) {
  testing::ScratchDirectory work, output;
  const testing::CurrentDirectoryOverride inWork(work.Path());
  const std::string outputFile = output / "output.txt";
  ShellStart start;
  start.shown = [&] { return testing::ReadFileBytes(outputFile); };
  int status = -1;
  {
    const OutputToFile captured(outputFile);
    status = RunHalvexInstall({}, start);
  }
  EXPECT_EQ(status, ExitSuccess);
  EXPECT_EQ(start.waits, 1);

  std::vector<std::string> lines = HelpLines();
  for (const char* line : {"",
                           "Nothing was installed: run halvex-install from a Command Prompt or a "
                           "script.",
                           "Press Enter to close this window."})
    lines.push_back(line);
  std::string expected;
  for (const std::string& line : lines) expected += line + LineEnd;
  EXPECT_EQ(testing::ReadFileBytes(outputFile), expected);
  // All of it was there to read before the wait began.
  EXPECT_EQ(start.shownAtWait, expected);
  EXPECT_EQ(testing::DirectoryEntries(work.Path()), std::vector<std::string>{});
}

// With arguments it does what they say, however it was started.
TEST(ShellStart, ArgumentsAreNeverTakenForADoubleClick) {
  ShellStart start;
  EXPECT_EQ(RunHalvexInstall({"--version"}, start), ExitSuccess);
  EXPECT_EQ(start.waits, 0);
}

}  // namespace
}  // namespace halvex::console

// What a run without arguments does, by how it was started: the decision
// from the system's process ids, and the shell's path through a stand-in
// for the system's answer.
#include "program_start.h"

#include <gtest/gtest.h>

#include "halvex_install.h"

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

// The system's answer, put in place.
class ShellStart final : public ProgramStart {
 public:
  bool ByTheDesktopShell() override { return true; }
  void WaitForEnter() override { ++waits; }
  int waits = 0;
};

// Started by the shell without arguments, it shows its help (on this
// process's output), waits once for Enter and installs nothing, whatever
// the defaults hold.
TEST(ShellStart, ShowsTheHelpAndWaitsInsteadOfInstalling) {
  ShellStart start;
  EXPECT_EQ(RunHalvexInstall({}, start), ExitSuccess);
  EXPECT_EQ(start.waits, 1);
}

// With arguments it does what they say, however it was started.
TEST(ShellStart, ArgumentsAreNeverTakenForADoubleClick) {
  ShellStart start;
  EXPECT_EQ(RunHalvexInstall({"--version"}, start), ExitSuccess);
  EXPECT_EQ(start.waits, 0);
}

}  // namespace
}  // namespace halvex::console

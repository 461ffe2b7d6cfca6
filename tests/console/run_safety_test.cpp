// Runs that are killed or overlap, as real processes: what a killed run
// leaves never blocks a later one, two runs at once into one directory
// leave the pair of one of them, and no two runs start from the same
// temporary name. stalled_install is a real run stopped for good in the
// middle of one file, for the test to kill there.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <optional>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "tests/console/child_process.h"
#include "tests/support/expected_files.h"
#include "core/failure_message.h"
#include "core/install_lock.h"
#include "core/install_run.h"
#include "tests/support/launcher_doubles.h"
#include "tests/support/read_only.h"
#include "tests/support/run_services.h"
#include "core/temporary_name.h"
#include "tests/support/test_environment.h"
#include "tests/support/test_files.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace halvex::testing {
namespace {

using Names = std::vector<std::string>;

#ifdef _WIN32
constexpr char Separator[] = "\\";
constexpr char LineEnd[] = "\r\n";

// The build names its programs by Unix paths; under Wine the Unix root is
// drive Z:.
std::string Program(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return "Z:" + path;
}
#else
constexpr char Separator[] = "/";
constexpr char LineEnd[] = "\n";

std::string Program(std::string path) { return path; }
#endif

const std::string HalvexInstall = Program(HALVEX_INSTALL_PROGRAM);
const std::string StalledInstall = Program(HALVEX_STALLED_INSTALL_PROGRAM);
const std::string FirstTemporaryName = Program(HALVEX_FIRST_TEMPORARY_NAME_PROGRAM);

// What a finished run leaves: its pair, and the lock file on POSIX.
const Names BothFiles = WithLockFileLeft({"Path.incl", "halvex.sce"});

std::string BusyMessage(const std::string& directory) {
  return "Another installation into \"" + directory +
         "\" is running; try again when it has finished. Nothing was written.";
}

class RunSafety : public ::testing::Test {
 protected:
  RunSafety() { MakeDirectory(toolbox); }

  ChildRun InstallInto(const std::string& directory, const std::string& scilab) const {
    return {HalvexInstall,
            {"--scilab-dir", scilab, "--halvex-dir", directory, "--no-build"},
            work.Path(),
            {}};
  }

  // Both files as halvex-install writes them for this spelling of the
  // toolbox directory.
  bool HoldsThePairOf(const std::string& directory, const std::string& scilab) const {
    return ReadFileBytes(toolbox + Separator + "Path.incl") ==
               ExpectedPathIncl(ForwardSlashes(scilab), ForwardSlashes(directory), directory,
                                scilab) &&
           ReadFileBytes(toolbox + Separator + "halvex.sce") ==
               ExpectedLoaderScript(ForwardSlashes(directory));
  }

  bool HoldsATemporaryOf(const std::string& target) const {
    const Names names = DirectoryEntries(toolbox);
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& name) { return IsTemporaryNameOf(name, target); });
  }

  ScratchDirectory work;
  const std::string toolbox = work / "toolbox";
};

// Killed in either file: while it lived it kept other runs out for as long
// as they waited; dead, it holds nothing, and what it left is no obstacle.
TEST_F(RunSafety, RunKilledWhileWritingBlocksNoLaterRun) {
  const struct {
    const char* stage;
    std::string stopAt;
    std::string target;
  } cases[] = {
      {"killed writing the make include file", "1", "Path.incl"},
      {"killed writing the loader script", "2", "halvex.sce"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stage);
    {
      RunningChild stalled({StalledInstall, {toolbox, c.stopAt}, work.Path(), {}});
      ASSERT_TRUE(WaitFor([&] { return HoldsATemporaryOf(c.target); }));
      NoLauncher noBuild;
      const InstallSettings settings{"C:\\meanwhile", toolbox};
      const InstallOutcome outcome =
          RunInstall(settings, testing::ServicesWith(SystemFileSystem(), noBuild, 100));
      ASSERT_TRUE(outcome.Failed()) << "a run got in while the other one held the directory";
      EXPECT_EQ(JoinedLine(FailureMessage(outcome)), BusyMessage(toolbox));
      stalled.Kill();
    }
    EXPECT_TRUE(HoldsATemporaryOf(c.target));
    {
      const InstallLock lock(toolbox, 0, SystemFileSystem(), SystemLockFiles(), nullptr,
                             SystemClock());
      EXPECT_TRUE(lock.Taken());
    }

    const ChildResult result = RunToEnd(InstallInto(toolbox, "C:\\after"));
    EXPECT_EQ(result.exitStatus, 0) << result.errors;
    EXPECT_EQ(DirectoryEntries(toolbox), BothFiles);
    EXPECT_TRUE(HoldsThePairOf(toolbox, "C:\\after"));
  }
}

// A run killed while it writes leaves its lock file behind (POSIX); made
// under a umask that lets nobody else read it, it still keeps no other
// user out who may write the directory (as they could when it was made:
// the lock file is made for those, and them alone). Its temporary file goes with the
// next run that can open it to lock it; one that user cannot even open
// cannot be told from a live run's, and stays: on POSIX every temporary
// file is made 0600, so that nobody else can open it while it is written,
// and so another user's always stays.
TEST_F(RunSafety, LockLeftByAnotherUsersKilledRunKeepsNobodyOut) {
  for (const unsigned mask : {022u, 077u}) {
    SCOPED_TRACE("umask " + std::to_string(mask));
    ScratchDirectory place;
    const std::string directory = place / "toolbox";
    MakeDirectory(directory);
#ifndef _WIN32
    ASSERT_EQ(chmod(directory.c_str(), 0777), 0);
#endif
    {
#ifndef _WIN32
      const mode_t previous = umask(mask);  // the started run's
#endif
      RunningChild stalled({StalledInstall, {directory, "1"}, work.Path(), {}});
#ifndef _WIN32
      umask(previous);
#endif
      ASSERT_TRUE(WaitFor([&] { return DirectoryEntries(directory).size() == 2; }));
      stalled.Kill();
    }
    const Names left = DirectoryEntries(directory);
#ifndef _WIN32
    const bool unreadable = geteuid() == 0;
#else
    const bool unreadable = false;
#endif
    const auto error = RunUnprivileged(place.Path(), [&] {
      NoLauncher noBuild;
      return RunInstall({"C:\\after", directory},
                        testing::ServicesWith(SystemFileSystem(), noBuild, 0))
          .error;
    });
    EXPECT_EQ(error, std::nullopt);
    Names expected = BothFiles;
    for (const std::string& name : left) {
      if (unreadable && IsTemporaryNameOf(name, "Path.incl")) expected.push_back(name);
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(DirectoryEntries(directory), expected);
    EXPECT_EQ(ReadFileBytes(directory + Separator + "Path.incl"),
              ExpectedPathIncl("C:/after", ForwardSlashes(directory), directory, "C:\\after"));
  }
}

// The leftovers of many killed runs go; names that merely look like them,
// and a leftover that cannot be removed, stay and fail nothing.
TEST_F(RunSafety, LeftoversOfKilledRunsGoAndNothingElse) {
  for (std::uint32_t i = 0; i < 10; ++i) {
    char tag[9];
    std::snprintf(tag, sizeof tag, "%08X", static_cast<unsigned>(i * 0x9E3779B1u));
    WriteFileBytes(toolbox + Separator + "Path.incl.~" + tag + ".tmp", "SCIDIR=half");
    WriteFileBytes(toolbox + Separator + "halvex.sce.~" + tag + ".tmp", "");
  }
  const Names lookAlikes{
      "Path.incl.tmp",           "Path.incl.~0123ABC.tmp",   "Path.incl.~0123ABCDE.tmp",
      "Path.incl.~0123ABCG.tmp", "Path.incl.~0123ABCD.tmpx", "halvex.sce.~0123ABCD.tmp.bak",
      "other.txt.~0123ABCD.tmp", "path.incl.~0123ABCD.tmp",
  };
  for (const std::string& name : lookAlikes) WriteFileBytes(toolbox + Separator + name, "mine");
  const std::string unremovable = "halvex.sce.~DEADBEEF.tmp";
  MakeDirectory(toolbox + Separator + unremovable);

  const ChildResult result = RunToEnd(InstallInto(toolbox, "C:\\after"));
  EXPECT_EQ(result.exitStatus, 0) << result.errors;
  Names expected = lookAlikes;
  expected.insert(expected.end(), BothFiles.begin(), BothFiles.end());
  expected.push_back(unremovable);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(DirectoryEntries(toolbox), expected);
  EXPECT_TRUE(HoldsThePairOf(toolbox, "C:\\after"));
  for (const std::string& name : lookAlikes) {
    EXPECT_EQ(ReadFileBytes(toolbox + Separator + name), "mine") << name;
  }
}

// The files tell the two spellings apart (the typed form in Path.incl, the
// slash form in the loader script), and the two runs' Scilab directories
// differ too: a pair mixed from both runs shows.
TEST_F(RunSafety, TwoRunsAtOnceBothSucceedAndLeaveThePairOfOne) {
  const std::string spellings[] = {toolbox, std::string("toolbox") + Separator + "."};
  const std::string scilabs[] = {"C:\\first", "C:\\second"};
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const int one = round % 2;  // each spelling goes first in every other round
    RunningChild first(InstallInto(spellings[one], scilabs[one]));
    RunningChild second(InstallInto(spellings[1 - one], scilabs[1 - one]));
    const ChildResult firstResult = first.Wait();
    const ChildResult secondResult = second.Wait();
    EXPECT_EQ(firstResult.exitStatus, 0) << firstResult.errors;
    EXPECT_EQ(secondResult.exitStatus, 0) << secondResult.errors;
    EXPECT_EQ(DirectoryEntries(toolbox), BothFiles);
    EXPECT_TRUE(HoldsThePairOf(spellings[0], scilabs[0]) ||
                HoldsThePairOf(spellings[1], scilabs[1]))
        << ReadFileBytes(toolbox + Separator + "Path.incl");
  }
}

// A run started while another one is between its two files (its make
// include file in place, its loader script still being written) waits for
// it, then writes its own pair whole. Were it not to wait, it would put
// its pair down meanwhile, and the other run's loader script would then
// land beside its make include file.
TEST_F(RunSafety, RunStartedDuringAnotherWaitsThenWritesItsWholePair) {
  const std::string relative = std::string("toolbox") + Separator + ".";
  RunningChild stalled({StalledInstall, {toolbox, "2", "1000"}, work.Path(), {}});
  ASSERT_TRUE(WaitFor([&] { return HoldsATemporaryOf("halvex.sce"); }));
  const ChildResult waiting = RunToEnd(InstallInto(relative, "C:\\second"));
  const ChildResult stalledResult = stalled.Wait();
  EXPECT_EQ(stalledResult.exitStatus, 0) << stalledResult.errors;
  EXPECT_EQ(waiting.exitStatus, 0) << waiting.errors;
  EXPECT_EQ(DirectoryEntries(toolbox), BothFiles);
  EXPECT_TRUE(HoldsThePairOf(relative, "C:\\second"))
      << ReadFileBytes(toolbox + Separator + "Path.incl");
}

// Behind a lock that another holds, halvex-install says on stderr, before
// it finishes, that it waits and for which directory, with the bound it
// waits for; once the holder lets go, the run goes on as if it had not
// waited.
TEST_F(RunSafety, RunBehindAHeldLockSaysItWaitsThenWritesItsPairWhenTheHolderLetsGo) {
  std::optional<InstallLock> holder(std::in_place, toolbox, 0, SystemFileSystem(),
                                    SystemLockFiles(), nullptr, SystemClock());
  ASSERT_TRUE(holder->Taken());
  RunningChild waiting(InstallInto(toolbox, "C:\\second"));
#ifdef _WIN32
  // The directories fit the console's code page: the whole run is in it,
  // with the ellipsis in ASCII.
  const std::string ellipsis = "...";
#else
  const std::string ellipsis = "\xE2\x80\xA6";
#endif
  const std::string line = "halvex-install: Waiting for another installation into \"" + toolbox +
                           "\" to finish (at most 30 seconds)" + ellipsis + LineEnd;
  ASSERT_TRUE(WaitFor([&] { return waiting.ErrorsSoFar() == line; })) << waiting.ErrorsSoFar();
  EXPECT_EQ(DirectoryEntries(toolbox), Names{InstallLockName});
  holder.reset();

  const ChildResult result = waiting.Wait();
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.errors, line);
  EXPECT_EQ(result.output, "Wrote " + toolbox + Separator + "Path.incl" + LineEnd + "Wrote " +
                               toolbox + Separator + "halvex.sce" + LineEnd);
  EXPECT_EQ(DirectoryEntries(toolbox), BothFiles);
  EXPECT_TRUE(HoldsThePairOf(toolbox, "C:\\second"));
}

#ifndef _WIN32
// A link from one toolbox directory into another, A/Path.incl ->
// ../B/Path.incl: a run into A writes its temporary file beside the
// target, in B, which a run into B (holding B's lock, not A's) finds
// there. While A's run lives, B's leaves that file alone and both runs
// succeed; once A's run is killed, the next run into A takes its leftover
// away from beside the target.
TEST_F(RunSafety, LinkIntoAnotherToolboxKeepsBothRunsWholeAndItsLeftoverGoes) {
  const std::string a = work / "A";
  const std::string b = work / "B";
  MakeDirectory(a);
  MakeDirectory(b);
  ASSERT_EQ(symlink("../B/Path.incl", (a + "/Path.incl").c_str()), 0);
  const auto temporaryInB = [&] {
    for (const std::string& name : DirectoryEntries(b)) {
      if (IsTemporaryNameOf(name, "Path.incl")) return true;
    }
    return false;
  };
  const std::string go = work / "go";
  {
    RunningChild stalled({StalledInstall, {a, "1", go}, work.Path(), {}});
    ASSERT_TRUE(WaitFor(temporaryInB));
    const ChildResult intoB = RunToEnd(InstallInto(b, "C:\\b"));
    EXPECT_EQ(intoB.exitStatus, 0) << intoB.errors;
    EXPECT_TRUE(temporaryInB()) << "the live run's temporary file was taken away";
    WriteFileBytes(go, "");
    const ChildResult stalledResult = stalled.Wait();
    EXPECT_EQ(stalledResult.exitStatus, 0) << stalledResult.errors;
  }
  EXPECT_EQ(ReadFileBytes(b + "/Path.incl"), ExpectedPathIncl("C:/stalled", a, a, "C:\\stalled"));
  EXPECT_EQ(ReadFileBytes(b + "/halvex.sce"), ExpectedLoaderScript(b));
  EXPECT_EQ(DirectoryEntries(b), BothFiles);

  {
    RunningChild stalled({StalledInstall, {a, "1"}, work.Path(), {}});
    ASSERT_TRUE(WaitFor(temporaryInB));
    stalled.Kill();
  }
  ASSERT_TRUE(temporaryInB());
  const ChildResult intoA = RunToEnd(InstallInto(a, "C:\\after"));
  EXPECT_EQ(intoA.exitStatus, 0) << intoA.errors;
  EXPECT_EQ(DirectoryEntries(b), BothFiles);
  EXPECT_EQ(ReadFileBytes(b + "/Path.incl"), ExpectedPathIncl("C:/after", a, a, "C:\\after"));
}

// Ctrl+C while it waits ends it before it has written anything.
TEST_F(RunSafety, InterruptedWhileWaitingWritesNothing) {
  const InstallLock holder(toolbox, 0, SystemFileSystem(), SystemLockFiles(), nullptr,
                           SystemClock());
  ASSERT_TRUE(holder.Taken());
  RunningChild waiting(InstallInto(toolbox, "C:\\second"));
  ASSERT_TRUE(WaitFor([&] { return !waiting.ErrorsSoFar().empty(); }));
  waiting.Interrupt();
  EXPECT_EQ(waiting.Wait().exitStatus, 128 + SIGINT);
  EXPECT_EQ(DirectoryEntries(toolbox), Names{InstallLockName});
}
#endif

TEST_F(RunSafety, NoTwoRunsStartFromTheSameTemporaryName) {
  const std::string target = toolbox + Separator + "Path.incl";
  constexpr int Runs = 10;
  std::set<std::string> names;
  for (int run = 0; run < Runs; ++run) {
    const ChildResult result = RunToEnd({FirstTemporaryName, {target}, work.Path(), {}});
    ASSERT_EQ(result.exitStatus, 0) << result.errors;
    std::string name = result.output;
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
    ASSERT_EQ(name.rfind(toolbox + Separator, 0), 0u) << name;
    EXPECT_TRUE(IsTemporaryNameOf(name.substr(toolbox.size() + 1), "Path.incl")) << name;
    names.insert(name);
  }
  EXPECT_EQ(names.size(), static_cast<std::size_t>(Runs));
}

}  // namespace
}  // namespace halvex::testing

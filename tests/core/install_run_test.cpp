// One installation run on the real file system: order, what it writes,
// and what survives each way it can fail.
#include "core/install_run.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/build_recorder.h"
#include "tests/support/expected_files.h"
#include "tests/support/expected_messages.h"
#include "core/failure_message.h"
#include "tests/support/file_system_doubles.h"
#include "platform/forwarding_file_system.h"
#include "tests/support/launcher_doubles.h"
#include "tests/support/platform_errors.h"
#include "tests/support/read_only.h"
#include "tests/support/run_services.h"
#include "tests/support/test_environment.h"
#include "tests/support/test_files.h"

namespace halvex {
namespace {

using testing::DirectoryEntries;
using testing::ExpectedLoaderScript;
using testing::ExpectedPathIncl;
using testing::ForwardSlashes;
using testing::PathExists;
using testing::ReadFileBytes;
using testing::ScratchDirectory;
using testing::WriteFileBytes;

class InstallRun : public ::testing::Test {
 protected:
  InstallOutcome Run(const InstallSettings& settings) {
    return RunInstall(settings, testing::ServicesWith(SystemFileSystem(), launcher));
  }
  bool BuildStarted() const { return launcher.Started(); }

  ScratchDirectory toolbox, marks;
  const std::string pathIncl = toolbox / "Path.incl";
  const std::string script = toolbox / "halvex.sce";
  // Starts nothing, but notes what was on disk at the start.
  testing::RecordingLauncher launcher{toolbox.Path(), marks / "build-started"};
};

TEST_F(InstallRun, WritesBothFilesThenStartsTheBuild) {
  ASSERT_FALSE(Run({"C:\\scilab\\scilab-2.6", toolbox.Path()}).Failed());

  EXPECT_EQ(ReadFileBytes(pathIncl),
            ExpectedPathIncl("C:/scilab/scilab-2.6", ForwardSlashes(toolbox.Path()), toolbox.Path(),
                             "C:\\scilab\\scilab-2.6"));
  EXPECT_EQ(ReadFileBytes(script), ExpectedLoaderScript(ForwardSlashes(toolbox.Path())));
  // The run still holds the directory's lock while it starts the build.
  EXPECT_EQ(launcher.FilesAtStart(),
            (std::vector<std::string>{"Path.incl", "halvex-setup.lock", "halvex.sce"}));
  EXPECT_EQ(launcher.Record(), "nmake /f Makefile.mak\n");
  EXPECT_EQ(DirectoryEntries(toolbox.Path()),
            testing::WithLockFileLeft({"Path.incl", "halvex.sce"}));
}

TEST_F(InstallRun, SecondRunLeavesOnlyTheNewBytes) {
  WriteFileBytes(pathIncl, std::string(3000, '#') + "\r\nSCIDIR=old\r\n");
  WriteFileBytes(script, std::string(4000, '/') + "\r\n");
  ASSERT_FALSE(Run({"D:\\first\\scilab", toolbox.Path()}).Failed());
  ASSERT_FALSE(Run({"E:\\second", toolbox.Path()}).Failed());

  EXPECT_EQ(ReadFileBytes(pathIncl), ExpectedPathIncl("E:/second", ForwardSlashes(toolbox.Path()),
                                                      toolbox.Path(), "E:\\second"));
  EXPECT_EQ(ReadFileBytes(script), ExpectedLoaderScript(ForwardSlashes(toolbox.Path())));
  EXPECT_EQ(DirectoryEntries(toolbox.Path()),
            testing::WithLockFileLeft({"Path.incl", "halvex.sce"}));
}

TEST_F(InstallRun, RelativeToolboxDirectoryResolvesAgainstTheCurrentDirectory) {
  testing::MakeDirectory(toolbox / "sub");
  testing::CurrentDirectoryOverride here(toolbox.Path());
  ASSERT_FALSE(Run({"C:\\s", "sub"}).Failed());
  EXPECT_EQ(ReadFileBytes(toolbox / "sub" + PathSeparator + "Path.incl"),
            ExpectedPathIncl("C:/s", "sub", "sub", "C:\\s"));
  EXPECT_EQ(ReadFileBytes(toolbox / "sub" + PathSeparator + "halvex.sce"),
            ExpectedLoaderScript("sub"));
}

// A toolbox directory that cannot take the files stops the run before
// anything is written or started.
TEST_F(InstallRun, UnusableToolboxDirectoryWritesAndStartsNothing) {
  WriteFileBytes(toolbox / "a file", "x");
  const struct {
    const char* what;
    std::string directory;
    std::uint32_t error;
    PathKind found;
  } cases[] = {
      {"missing", toolbox / "missing", testing::MissingDirectoryError, PathKind::Missing},
      {"a file", toolbox / "a file", testing::DirectoryIsAFileError, PathKind::File},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const InstallOutcome outcome = Run({"C:\\s", c.directory});
    const InstallStep step = outcome.step;
    const Error& error = outcome.error;
    ASSERT_TRUE(error);
    EXPECT_EQ(error.Number(), c.error);
    EXPECT_EQ(error.Action(), "Cannot write \"" + c.directory + PathSeparator + "Path.incl\"");
    // Opening the directory met it, before the lock, and tells it at the
    // lock's step, before which nothing is written.
    EXPECT_EQ(step, InstallStep::Lock);
    EXPECT_EQ(outcome.directoryKind, c.found);
    EXPECT_EQ(DirectoryEntries(toolbox.Path()), std::vector<std::string>{"a file"});
    EXPECT_FALSE(BuildStarted());
  }
}

// A slip of typing around a directory that is not there: the slip is
// all the user is told (the system's line would only repeat the path as
// typed), although the run now meets it opening the directory, before
// the lock.
TEST_F(InstallRun, MistypedMissingDirectoryIsToldAsTheSlipAlone) {
  testing::CurrentDirectoryOverride here(toolbox.Path());
  WriteFileBytes(toolbox / "a file", "x");
  const struct {
    const char* what;
    std::string directory;
    std::vector<std::string> told;
  } cases[] = {
      {"a space after it",
       "missing ",
       {"The Halvex directory \"missing \" ends with a space: type it without it.",
        "Nothing was written."}},
      {"a space before it",
       " missing",
       {"The Halvex directory \" missing\" starts with a space: type it without it.",
        "Nothing was written."}},
      {"a space after a file",
       "a file ",
       {"The Halvex directory \"a file \" ends with a space: type it without it.",
        "Nothing was written."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const InstallSettings settings{"C:\\s", c.directory};
    const InstallOutcome outcome = Run(settings);
    EXPECT_EQ(FailureMessage(outcome), c.told);
    EXPECT_EQ(DirectoryEntries(toolbox.Path()), std::vector<std::string>{"a file"});
    EXPECT_FALSE(BuildStarted());
  }
}

TEST_F(InstallRun, ReadOnlyScriptKeepsItsBytesAfterPathInclIsWritten) {
  WriteFileBytes(script, "old script\r\n");
  testing::MakeReadOnly(script);

  const auto error = testing::RunUnprivileged(toolbox.Path(), [&] {
    return Run({"C:\\s", toolbox.Path()}).error;
  });
  EXPECT_EQ(error, testing::ReadOnlyError);
  EXPECT_EQ(ReadFileBytes(pathIncl),
            ExpectedPathIncl("C:/s", ForwardSlashes(toolbox.Path()), toolbox.Path(), "C:\\s"));
  EXPECT_EQ(ReadFileBytes(script), "old script\r\n");
  EXPECT_FALSE(BuildStarted());
}

// A failure while writing the script (a full disk, say) leaves the make
// include file written, the old script whole, and no build.
TEST_F(InstallRun, FailureInTheScriptStopsTheRunBeforeTheBuild) {
  WriteFileBytes(script, "old script\r\n");
  testing::FaultyFileSystem files(testing::FaultyFileSystem::Step::Write, 112, 2);
  const InstallOutcome outcome =
      RunInstall({"C:\\s", toolbox.Path()}, testing::ServicesWith(files, launcher));
  const InstallStep step = outcome.step;
  const Error& error = outcome.error;
  ASSERT_TRUE(error);
  EXPECT_EQ(error.Number(), 112u);
  EXPECT_EQ(error.Action(), "Cannot write \"" + script + "\"");
  EXPECT_EQ(step, InstallStep::LoaderScript);
  EXPECT_EQ(ReadFileBytes(pathIncl),
            ExpectedPathIncl("C:/s", ForwardSlashes(toolbox.Path()), toolbox.Path(), "C:\\s"));
  EXPECT_EQ(ReadFileBytes(script), "old script\r\n");
  EXPECT_EQ(DirectoryEntries(toolbox.Path()),
            testing::WithLockFileLeft({"Path.incl", "halvex.sce"}));
  EXPECT_FALSE(BuildStarted());
}

// Nothing checks for nmake beforehand: its absence shows only after both
// files are written.
TEST_F(InstallRun, MissingBuildToolFailsAfterBothFiles) {
  ScratchDirectory emptyPath, work;
  WriteFileBytes(work / "Makefile.mak", "");
  testing::EnvironmentOverride path("PATH", emptyPath.Path());
  testing::CurrentDirectoryOverride directory(work.Path());
  const InstallOutcome outcome = RunInstall({"C:\\s", toolbox.Path()}, SystemServices());
  const InstallStep step = outcome.step;
  const Error& error = outcome.error;
  ASSERT_TRUE(error);
  EXPECT_EQ(error.Number(), testing::ProgramNotFoundError);
  EXPECT_EQ(error.Action(), "Cannot start \"nmake /f Makefile.mak\"");
  EXPECT_EQ(step, InstallStep::Build);
  EXPECT_EQ(ReadFileBytes(pathIncl),
            ExpectedPathIncl("C:/s", ForwardSlashes(toolbox.Path()), toolbox.Path(), "C:\\s"));
  EXPECT_EQ(ReadFileBytes(script), ExpectedLoaderScript(ForwardSlashes(toolbox.Path())));
}

TEST_F(InstallRun, RealRunStartsTheStandInBuild) {
  ScratchDirectory work;
  WriteFileBytes(work / "Makefile.mak", "");
  const std::string log = marks / "nmake.log";
  testing::EnvironmentOverride path("PATH", testing::FakeNmakeDirectory());
  testing::EnvironmentOverride logVariable("HALVEX_FAKE_NMAKE_LOG", log);
  testing::CurrentDirectoryOverride directory(work.Path());

  ASSERT_FALSE(RunInstall({"C:\\s", toolbox.Path()}, SystemServices()).Failed());

  const std::string expected = testing::ExpectedNmakeRecord(work.Path());
  ASSERT_TRUE(testing::WaitFor(
      [&] { return PathExists(log) && ReadFileBytes(log).size() >= expected.size(); }));
  EXPECT_EQ(ReadFileBytes(log), expected);
  EXPECT_EQ(DirectoryEntries(toolbox.Path()),
            testing::WithLockFileLeft({"Path.incl", "halvex.sce"}));
}

// A build can only fail where its directory holds no Makefile.mak: then
// nothing is started, and the run ends at the build step with both files
// whole. The directory is the launcher's (the current one).
TEST_F(InstallRun, BuildStartsOnlyWhereItsDirectoryHoldsTheMakefile) {
  enum class Makefile { File, Missing, Directory };
  const struct {
    const char* what;
    Makefile makefile;  // what Makefile.mak is in the build's directory
    bool started;
  } cases[] = {
      {"a file", Makefile::File, true},
      {"nothing", Makefile::Missing, false},
      {"a directory", Makefile::Directory, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDirectory work, record;
    if (c.makefile == Makefile::File) WriteFileBytes(work / "Makefile.mak", "");
    if (c.makefile == Makefile::Directory) testing::MakeDirectory(work / "Makefile.mak");
    testing::RecordingLauncher building(toolbox.Path(), record / "build-started", work.Path());
    const InstallOutcome outcome =
        RunInstall({"C:\\s", toolbox.Path()}, testing::ServicesWith(SystemFileSystem(), building));
    const InstallStep step = outcome.step;
    const Error& error = outcome.error;
    EXPECT_EQ(building.Record(), c.started ? "nmake /f Makefile.mak\n" : "");
    if (c.started) {
      EXPECT_FALSE(error);
      EXPECT_EQ(step, InstallStep::None);
    } else {
      ASSERT_TRUE(error);
      EXPECT_EQ(error.Kind(), ErrorKind::Missing);
      EXPECT_FALSE(error.HasNumber());
      EXPECT_EQ(step, InstallStep::CheckBuildDirectory);
      EXPECT_EQ(outcome.path, work.Path());
    }
    EXPECT_EQ(ReadFileBytes(pathIncl),
              ExpectedPathIncl("C:/s", ForwardSlashes(toolbox.Path()), toolbox.Path(), "C:\\s"));
    EXPECT_EQ(ReadFileBytes(script), ExpectedLoaderScript(ForwardSlashes(toolbox.Path())));
    EXPECT_EQ(DirectoryEntries(toolbox.Path()),
              testing::WithLockFileLeft({"Path.incl", "halvex.sce"}));
  }
}

// A control character would start a line of its own in both files; no
// Windows path may hold one. Refused before anything is touched.
TEST_F(InstallRun, ControlCharacterInADirectoryIsRefused) {
  WriteFileBytes(pathIncl, "old\r\n");
  const std::string toolboxPath = toolbox.Path();
  const struct {
    InstallSettings settings;
    std::string message;
  } cases[] = {
      {{"C:\\s\nSCIDIR=evil", toolboxPath},
       "The Scilab directory \"C:\\s[U+000A]SCIDIR=evil\" holds the control character U+000A, "
       "which no file name may hold. Nothing was written."},
      {{"C:\\\x1f", toolboxPath},
       "The Scilab directory \"C:\\[U+001F]\" holds the control character U+001F, which no file "
       "name may hold. Nothing was written."},
      {{"C:\\s", toolboxPath + "\r"},
       "The Halvex directory \"" + toolboxPath +
           "[U+000D]\" holds the control character U+000D, "
           "which no file name may hold. Nothing was written."},
      {{"C:\\s", "\t" + toolboxPath},
       "The Halvex directory \"[U+0009]" + toolboxPath +
           "\" holds the control character U+0009, "
           "which no file name may hold. Nothing was written."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const InstallOutcome outcome = Run(c.settings);
    const InstallStep step = outcome.step;
    const Error& error = outcome.error;
    ASSERT_TRUE(error);
    EXPECT_FALSE(error.HasNumber());
    EXPECT_EQ(error.Message(), c.message);
    EXPECT_EQ(step, InstallStep::CheckTypedDirectories);
    EXPECT_EQ(ReadFileBytes(pathIncl), "old\r\n");
    EXPECT_EQ(DirectoryEntries(toolbox.Path()), std::vector<std::string>{"Path.incl"});
    EXPECT_FALSE(BuildStarted());
  }
}

// A launcher whose system cannot give the current directory (Windows'
// GetCurrentDirectoryW fails only where Wine cannot make it fail): it
// counts what it is asked to start.
class NoCurrentDirectoryLauncher final : public ProcessLauncher {
 public:
  Error StartMaximized(std::string_view) override {
    ++starts;
    return {};
  }
  Result<std::string> WorkingDirectory() override {
    return {{}, SystemError("the system's call", testing::NameTooLongError)};
  }
  int starts = 0;
};

// A current directory that cannot be read is a build that could not
// start, as the launcher's own failure says, on both platforms.
TEST_F(InstallRun, CurrentDirectoryThatCannotBeReadStartsNoBuildAndSaysWhy) {
  NoCurrentDirectoryLauncher unreadable;
  const InstallSettings settings{"C:\\s", toolbox.Path()};
  const InstallOutcome outcome =
      RunInstall(settings, testing::ServicesWith(SystemFileSystem(), unreadable));
  EXPECT_EQ(unreadable.starts, 0);
  ASSERT_TRUE(outcome.Failed());
  EXPECT_EQ(outcome.step, InstallStep::CheckBuildDirectory);
  EXPECT_EQ(outcome.error.Kind(), ErrorKind::System);
  EXPECT_EQ(outcome.path, "");
  EXPECT_EQ(FailureMessage(outcome),
            (std::vector<std::string>{
                "Path.incl and halvex.sce were written in the Halvex directory \"" +
                    toolbox.Path() + "\", but the build could not be started: " +
                    testing::PlatformLine("the current directory could not be read",
                                          testing::NameTooLongError),
                "To build the toolbox, run \"nmake /f Makefile.mak\" in the Halvex directory "
                "from a Developer Command Prompt, or start the installer from that directory."}));
}

// The build runs where the run's services say, asked once as they were
// made; the launcher is not asked again. An empty answer is no answer to
// skip the check by: FilePathIn makes it the root, and the makefile is
// looked for there.
TEST_F(InstallRun, MakefileIsLookedForInTheServicesWorkingDirectoryOnly) {
  ScratchDirectory work;
  WriteFileBytes(work / "Makefile.mak", "");
  const bool rootHasMakefile = PathExists(FilePathIn("", "Makefile.mak"));
  const struct {
    const char* what;
    std::string workingDirectory;
    bool started;
  } cases[] = {
      {"a directory with its makefile", work.Path(), true},
      {"an empty answer, so the root", "", rootHasMakefile},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    NoCurrentDirectoryLauncher unasked;  // would fail, if it were asked
    InstallServices services = testing::ServicesWith(SystemFileSystem(), unasked);
    services.workingDirectory = {c.workingDirectory, {}};
    const InstallOutcome outcome = RunInstall({"C:\\s", toolbox.Path()}, services);
    EXPECT_EQ(unasked.starts, c.started ? 1 : 0);
    EXPECT_EQ(outcome.Failed(), !c.started);
    EXPECT_EQ(outcome.step, c.started ? InstallStep::None : InstallStep::CheckBuildDirectory);
    EXPECT_EQ(outcome.path, c.started ? "" : c.workingDirectory);
  }
}

// A file system that cannot open any directory, and notes what the run
// then looks at to say why.
class NoDirectoryOpens final : public ForwardingFileSystem {
 public:
  NoDirectoryOpens() : ForwardingFileSystem(SystemFileSystem()) {}

  Result<std::unique_ptr<HeldDirectory>> OpenDirectory(const std::string& path) override {
    return {{}, SystemError("open " + path, testing::ReadOnlyError)};
  }
  PathKind KindOf(const std::string& path) override {
    looked.push_back(path);
    return PathKind::Directory;
  }
  std::vector<std::string> looked;
};

// A toolbox directory that could not be opened is told apart by a look
// at the directory the files would go into: where FilePathIn makes the
// typed text a root, that root, and not what the system would take the
// text alone for (on Windows "D:" is that drive's current directory).
TEST(ToolboxDirectoryOf, TheFailedOpenIsToldByTheDirectoryTheFilesGoInto) {
  const std::string root(1, PathSeparator);
  const struct {
    std::string typed;
    std::string looked;
  } cases[] = {
      {"", root},     {"toolbox", "toolbox"},
#ifdef _WIN32
      {"D:", "D:\\"}, {"D:\\", "D:\\"},       {"D:toolbox", "D:toolbox"},
#endif
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    NoDirectoryOpens files;
    NoLauncher noBuild;
    const InstallOutcome outcome =
        RunInstall({"C:\\s", c.typed}, testing::ServicesWith(files, noBuild));
    EXPECT_EQ(outcome.step, InstallStep::Lock);
    EXPECT_EQ(outcome.error.Kind(), ErrorKind::System);
    EXPECT_EQ(files.looked, std::vector<std::string>{c.looked});
    EXPECT_EQ(outcome.path, FilePathIn(c.typed, "halvex-setup.lock"));
  }
}

#ifndef _WIN32
// The system's launcher, as far as where it starts: a start is only
// counted, so that a build started unchecked shows at once.
class CountingSystemLauncher final : public ProcessLauncher {
 public:
  Error StartMaximized(std::string_view) override {
    ++starts;
    return {};
  }
  Result<std::string> WorkingDirectory() override {
    return SystemProcessLauncher().WorkingDirectory();
  }
  int starts = 0;
};

// A current directory that the system cannot give (deeper than PATH_MAX,
// where getcwd fails) is a build that could not start, with the system's
// error said: never one started without its Makefile.mak looked for, and
// never "in " with nothing after it.
TEST_F(InstallRun, CurrentDirectoryTooDeepToNameIsABuildThatCouldNotStart) {
  ScratchDirectory work;
  CountingSystemLauncher counting;
  const InstallSettings settings{"C:\\s", toolbox.Path()};
  InstallOutcome outcome;
  {
    const testing::TooDeepCurrentDirectory deep(work.Path(), {"Makefile.mak"});
    outcome = RunInstall(settings, testing::ServicesWith(SystemFileSystem(), counting));
  }
  EXPECT_EQ(counting.starts, 0);
  ASSERT_TRUE(outcome.Failed());
  EXPECT_EQ(outcome.step, InstallStep::CheckBuildDirectory);
  EXPECT_EQ(outcome.error.Kind(), ErrorKind::System);
  EXPECT_EQ(outcome.error.Number(), static_cast<std::uint32_t>(ENAMETOOLONG));
  EXPECT_EQ(FailureMessage(outcome),
            (std::vector<std::string>{
                "Path.incl and halvex.sce were written in the Halvex directory \"" +
                    toolbox.Path() + "\", but the build could not be started: " +
                    testing::PlatformLine("the current directory could not be read", ENAMETOOLONG),
                "To build the toolbox, run \"nmake /f Makefile.mak\" in the Halvex directory "
                "from a Developer Command Prompt, or start the installer from that directory."}));
  EXPECT_EQ(ReadFileBytes(pathIncl),
            ExpectedPathIncl("C:/s", ForwardSlashes(toolbox.Path()), toolbox.Path(), "C:\\s"));
  EXPECT_EQ(ReadFileBytes(script), ExpectedLoaderScript(ForwardSlashes(toolbox.Path())));
}
#endif

}  // namespace
}  // namespace halvex

// The toolbox directory's lock, in this process: a run waits while
// another holds it, then fails naming the directory; every spelling of the
// directory meets at the one lock; and it leaves no file behind.
#include "install_lock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "install_run.h"
#include "launcher_doubles.h"
#include "platform_errors.h"
#include "read_only.h"
#include "test_environment.h"
#include "test_files.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace halvex {
namespace {

using testing::DirectoryEntries;
using testing::ScratchDirectory;
using Names = std::vector<std::string>;

Error RunWaiting(const InstallSettings& settings, std::uint32_t waitMilliseconds) {
  testing::NoBuildLauncher noBuild;
  return RunInstall(settings, InstallServices{SystemFileSystem(), noBuild, waitMilliseconds}).error;
}

class DirectoryLock : public ::testing::Test {
 protected:
  DirectoryLock() { testing::MakeDirectory(toolbox); }

  ScratchDirectory work;
  const std::string toolbox = work / "toolbox";
};

TEST_F(DirectoryLock, RunWaitsForTheHolderThenFailsNamingTheDirectoryAsTyped) {
  const InstallLock holder(toolbox, 0, SystemFileSystem());
  ASSERT_EQ(holder.Status(), LockStatus::Taken);
  testing::CurrentDirectoryOverride here(work.Path());
  const std::string spellings[] = {
      toolbox,
      toolbox + PathSeparator + ".",
      toolbox + PathSeparator,
      "toolbox",
      std::string(".") + PathSeparator + "toolbox",
  };
  for (const std::string& spelling : spellings) {
    SCOPED_TRACE(spelling);
    const Error error = RunWaiting({"C:\\s", spelling}, 100);
    ASSERT_TRUE(error) << "the run did not wait for the holder";
    EXPECT_FALSE(error.HasNumber());
    EXPECT_EQ(error.Message(), "Another installation into \"" + spelling +
                                   "\" is running; try again when it has finished. Nothing "
                                   "was written.");
    EXPECT_EQ(DirectoryEntries(toolbox), Names{"halvex-setup.lock"});
  }
}

TEST_F(DirectoryLock, ReleasedLockLetsTheNextRunInAndLeavesNoFile) {
  {
    const InstallLock holder(toolbox, 0, SystemFileSystem());
    ASSERT_EQ(holder.Status(), LockStatus::Taken);
  }
  EXPECT_EQ(DirectoryEntries(toolbox), Names{});
  ASSERT_FALSE(RunWaiting({"C:\\s", toolbox}, 0));
  EXPECT_EQ(DirectoryEntries(toolbox), (Names{"Path.incl", "halvex.sce"}));
}

// A lock file that a crash of the whole machine left (or, on POSIX, a
// killed run) holds nobody out, and goes with the next run.
TEST_F(DirectoryLock, LockFileLeftBehindIsTakenOverAndRemoved) {
  testing::WriteFileBytes(toolbox + PathSeparator + "halvex-setup.lock", "");
  ASSERT_FALSE(RunWaiting({"C:\\s", toolbox}, 0));
  EXPECT_EQ(DirectoryEntries(toolbox), (Names{"Path.incl", "halvex.sce"}));
}

#ifndef _WIN32
// Where the lock file cannot be made, the run fails as its first file
// would have, and writes nothing. (A missing directory, or a file in its
// place: InstallRun.UnusableToolboxDirectoryWritesAndStartsNothing. On
// Windows a read-only directory still takes new files.)
TEST_F(DirectoryLock, ReadOnlyDirectoryFailsAsTheMakeIncludeFileWould) {
  ASSERT_EQ(chmod(toolbox.c_str(), 0555), 0);
  const auto error =
      testing::RunUnprivileged(work.Path(), [&] { return RunWaiting({"C:\\s", toolbox}, 0); });
  EXPECT_EQ(error, testing::ReadOnlyError);
  EXPECT_EQ(DirectoryEntries(toolbox), Names{});
}
#endif

}  // namespace
}  // namespace halvex

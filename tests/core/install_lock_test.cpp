// The toolbox directory's lock, in this process: a run waits while
// another holds it, then fails naming the directory; every spelling of the
// directory meets at the one lock; and it leaves nothing behind but, on
// POSIX, its empty file.
#include "core/install_lock.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/expected_files.h"
#include "core/failure_message.h"
#include "core/install_run.h"
#include "tests/support/launcher_doubles.h"
#include "tests/support/platform_errors.h"
#include "tests/support/read_only.h"
#include "tests/support/run_services.h"
#include "tests/support/test_environment.h"
#include "tests/support/test_files.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/win32/utf16_win32.h"
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace halvex {
namespace {

using testing::DirectoryEntries;
using testing::ScratchDirectory;
using testing::WithLockFileLeft;
using Names = std::vector<std::string>;

Error RunWaiting(const InstallSettings& settings, std::uint32_t waitMilliseconds) {
  NoLauncher noBuild;
  InstallServices services = testing::ServicesWith(SystemFileSystem(), noBuild);
  services.lockWaitMilliseconds = waitMilliseconds;
  return RunInstall(settings, services).error;
}

// What the user is told of that run, on one line ("" for a run that did
// not fail).
std::string ToldOfRunWaiting(const InstallSettings& settings, std::uint32_t waitMilliseconds) {
  NoLauncher noBuild;
  InstallServices services = testing::ServicesWith(SystemFileSystem(), noBuild);
  services.lockWaitMilliseconds = waitMilliseconds;
  const InstallOutcome outcome = RunInstall(settings, services);
  return outcome.Failed() ? JoinedLine(FailureMessage(outcome)) : std::string();
}

class DirectoryLock : public ::testing::Test {
 protected:
  DirectoryLock() { testing::MakeDirectory(toolbox); }

  ScratchDirectory work;
  const std::string toolbox = work / "toolbox";
};

TEST_F(DirectoryLock, RunWaitsForTheHolderThenFailsNamingTheDirectoryAsTyped) {
  const InstallLock holder(toolbox, 0, SystemFileSystem(), SystemLockFiles(), nullptr,
                           SystemClock());
  ASSERT_TRUE(holder.Taken());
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
    EXPECT_EQ(ToldOfRunWaiting({"C:\\s", spelling}, 100),
              "Another installation into \"" + spelling +
                  "\" is running; try again when it has finished. Nothing "
                  "was written.");
    EXPECT_EQ(DirectoryEntries(toolbox), Names{"halvex-setup.lock"});
  }
}

// Released, the lock leaves at most its empty file (POSIX), which the
// next run takes as it is.
TEST_F(DirectoryLock, ReleasedLockLetsTheNextRunInAndLeavesAtMostItsEmptyFile) {
  {
    const InstallLock holder(toolbox, 0, SystemFileSystem(), SystemLockFiles(), nullptr,
                             SystemClock());
    ASSERT_TRUE(holder.Taken());
  }
  EXPECT_EQ(DirectoryEntries(toolbox), WithLockFileLeft({}));
  ASSERT_FALSE(RunWaiting({"C:\\s", toolbox}, 0));
  EXPECT_EQ(DirectoryEntries(toolbox), WithLockFileLeft({"Path.incl", "halvex.sce"}));
#ifndef _WIN32
  EXPECT_EQ(testing::ReadFileBytes(toolbox + PathSeparator + "halvex-setup.lock"), "");
#endif
}

// Counts the builds it was asked to start.
class CountingLauncher final : public ProcessLauncher {
 public:
  Error StartMaximized(std::string_view) override {
    ++starts;
    return {};
  }
  Result<std::string> WorkingDirectory() override { return {}; }
  bool StartsRealProcesses() const override { return false; }
  int starts = 0;
};

// A LockWait that records what the run tells it and, on its `endAfter`th
// call between attempts, either ends the wait or lets the holder go.
class RecordingWait final : public LockWait {
 public:
  enum class Then { EndTheWait, ReleaseTheHolder };
  RecordingWait(int endAfter, Then then, std::optional<InstallLock>& holder)
      : endAfter_(endAfter), then_(then), holder_(holder) {}

  void Started(const std::string& directory, std::uint32_t waitMilliseconds) override {
    told.push_back(directory + " " + std::to_string(waitMilliseconds));
  }
  bool KeepWaiting() override {
    if (++calls != endAfter_) return true;
    if (then_ == Then::EndTheWait) return false;
    holder_.reset();
    return true;
  }

  std::vector<std::string> told;
  int calls = 0;

 private:
  int endAfter_;
  Then then_;
  std::optional<InstallLock>& holder_;
};

// The shipped services: the wait is told once, with the 30 s that the
// window and the console tool wait; ended by the caller, it writes
// nothing; a holder that lets go lets the run go on whole.
TEST_F(DirectoryLock, WaitIsToldOnceWithTheShippedBoundAndTheCallerEndsItOrItGoesOn) {
  const struct {
    const char* name;
    RecordingWait::Then then;
    Names entries;  // of the toolbox directory afterwards
    bool abandoned;
  } cases[] = {
      {"ended by the caller", RecordingWait::Then::EndTheWait, Names{"halvex-setup.lock"}, true},
      {"holder lets go", RecordingWait::Then::ReleaseTheHolder,
       WithLockFileLeft({"Path.incl", "halvex.sce"}), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<InstallLock> holder(std::in_place, toolbox, 0, SystemFileSystem(),
                                      SystemLockFiles(), nullptr, SystemClock());
    ASSERT_TRUE(holder->Taken());
    RecordingWait wait(3, c.then, holder);
    CountingLauncher launcher;
    InstallServices services = testing::ServicesWith(SystemFileSystem(), launcher);
    services.lockWait = &wait;
    const InstallOutcome outcome = RunInstall({"C:\\s", toolbox}, services);

    EXPECT_FALSE(outcome.error) << outcome.error.Message();
    EXPECT_EQ(outcome.abandoned, c.abandoned);
    EXPECT_EQ(wait.told, Names{toolbox + " 30000"});
    EXPECT_EQ(wait.calls, 3) << "went on waiting after the lock was free, or was not asked";
    EXPECT_EQ(DirectoryEntries(toolbox), c.entries);
    EXPECT_EQ(launcher.starts, c.abandoned ? 0 : 1);
    holder.reset();
    for (const char* name : {"Path.incl", "halvex.sce"}) {
      std::remove((toolbox + PathSeparator + name).c_str());
    }
  }
}

TEST(LockWaitNotice, NamesTheDirectoryAndTheBoundInWholeSeconds) {
  const struct {
    std::uint32_t milliseconds;
    const char* bound;
  } cases[] = {{30000, "30 seconds"}, {1000, "1 second"}, {2500, "3 seconds"}};
  for (const auto& c : cases) {
    EXPECT_EQ(LockWaitNotice("C:\\scilab\\halvex", "D:\\", c.milliseconds),
              std::string("Waiting for another installation into \"C:\\scilab\\halvex\" to "
                          "finish (at most ") +
                  c.bound + ")\xE2\x80\xA6");
  }
}

// A run into "" holds the current drive's root under the name "", and
// waits under that name: the notice names it by the root the services
// give, as the run's failures do.
TEST(LockWaitNotice, NamesAnEmptyDirectoryByTheRootItStandsFor) {
  Result<std::unique_ptr<HeldDirectory>> root = SystemFileSystem().OpenDirectory("");
  ASSERT_FALSE(root.error) << root.error.Message();
  EXPECT_EQ(root.value->Path(), "");
  EXPECT_EQ(LockWaitNotice(root.value->Path(), "C:\\", 1000),
            "Waiting for another installation into \"\" (empty, so the root of drive C:) to "
            "finish (at most 1 second)\xE2\x80\xA6");
}

// A lock file that a crash of the whole machine left (or, on POSIX, a
// killed run) holds nobody out: the next run takes it and leaves it there,
// empty, for the one after. A lock file the run did not make is never
// deleted (under Wine it may be another file behind a Unix link that Wine
// does not show).
TEST_F(DirectoryLock, LockFileLeftBehindHoldsNobodyOut) {
  const std::string lock = toolbox + PathSeparator + "halvex-setup.lock";
  testing::WriteFileBytes(lock, "");
  ASSERT_FALSE(RunWaiting({"C:\\s", toolbox}, 0));
  EXPECT_EQ(DirectoryEntries(toolbox), (Names{"Path.incl", "halvex-setup.lock", "halvex.sce"}));
  EXPECT_EQ(testing::ReadFileBytes(lock), "");
  ASSERT_FALSE(RunWaiting({"C:\\s", toolbox}, 0));  // and it holds the next run out no more
}

// Anything else of the lock file's name is the user's: never followed,
// emptied or deleted. The run refuses, naming it and what it is, and
// writes nothing.
TEST_F(DirectoryLock, AnythingElseOfTheLockFilesNameIsKeptAndRefusedByName) {
  const std::string elsewhere = work / "elsewhere";
  testing::WriteFileBytes(elsewhere, "");  // an empty file: a link to it must not be taken
  const struct {
    const char* what;
    void (*make)(const std::string& lock, const std::string& elsewhere);
    std::string (*kept)(const std::string& lock);  // what shows it was left as it was
  } cases[] = {
      {"a file that is not empty",
       [](const std::string& lock, const std::string&) { testing::WriteFileBytes(lock, "notes"); },
       [](const std::string& lock) { return testing::ReadFileBytes(lock); }},
      {"a directory",
       [](const std::string& lock, const std::string&) {
         testing::MakeDirectory(lock);
         testing::WriteFileBytes(lock + PathSeparator + "inside", "");
       },
       [](const std::string& lock) { return testing::DirectoryEntries(lock).front(); }},
#ifdef _WIN32
      {"a read-only file",
       [](const std::string& lock, const std::string&) {
         testing::WriteFileBytes(lock, "");
         SetFileAttributesW(ToUtf16(lock).c_str(), FILE_ATTRIBUTE_READONLY);
       },
       [](const std::string& lock) {
         return std::to_string(GetFileAttributesW(ToUtf16(lock).c_str()));
       }},
#else
      {"a symbolic link",
       [](const std::string& lock, const std::string& to) {
         ASSERT_EQ(symlink(to.c_str(), lock.c_str()), 0);
       },
       [](const std::string& lock) {
         char to[4096];
         const ssize_t length = readlink(lock.c_str(), to, sizeof to);
         return length < 0 ? std::string() : std::string(to, static_cast<size_t>(length));
       }},
      {"a device or other special file",
       [](const std::string& lock, const std::string&) {
         ASSERT_EQ(mkfifo(lock.c_str(), 0644), 0);
       },
       [](const std::string& lock) {
         struct stat info {};
         return std::string(lstat(lock.c_str(), &info) == 0 && S_ISFIFO(info.st_mode) ? "fifo"
                                                                                      : "");
       }},
#endif
  };
  int round = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string directory = toolbox + PathSeparator + std::to_string(++round);
    testing::MakeDirectory(directory);
    const std::string lock = directory + PathSeparator + "halvex-setup.lock";
    c.make(lock, elsewhere);
    const std::string before = c.kept(lock);
    ASSERT_FALSE(before.empty());

    const Error error = RunWaiting({"C:\\s", directory}, 0);
    ASSERT_TRUE(error);
    EXPECT_FALSE(error.HasNumber());
    EXPECT_EQ(ToldOfRunWaiting({"C:\\s", directory}, 0),
              "\"" + lock + "\" is " + c.what +
                  ", where the installer keeps the lock file that stops two installations at "
                  "once; it was left as it is. Move or rename it, then install again. Nothing was "
                  "written.");
    EXPECT_EQ(DirectoryEntries(directory), Names{"halvex-setup.lock"});
    EXPECT_EQ(c.kept(lock), before);
  }
  EXPECT_EQ(testing::ReadFileBytes(elsewhere), "");
}

#ifndef _WIN32
// Where the lock file cannot be made, the run fails as its first file
// would have, and writes nothing. (A missing directory, or a file in its
// place: InstallRun.UnusableToolboxDirectoryWritesAndStartsNothing. On
// Windows a read-only directory still takes new files.)
TEST_F(DirectoryLock, ReadOnlyDirectoryFailsAsTheMakeIncludeFileWould) {
  ASSERT_EQ(chmod(toolbox.c_str(), 0555), 0);
  const auto error = testing::RunUnprivileged(work.Path(), [&] {
    return RunWaiting({"C:\\s", toolbox}, 0);
  });
  EXPECT_EQ(error, testing::ReadOnlyError);
  EXPECT_EQ(DirectoryEntries(toolbox), Names{});
}

// Time that passes only as the run sleeps: a run that waited would sleep
// through the whole bound at once.
class SleepingClock final : public Clock {
 public:
  std::uint64_t MonotonicMilliseconds() override { return now_; }
  void Sleep(std::uint32_t milliseconds) override { now_ += milliseconds; }

 private:
  std::uint64_t now_ = 0;
};

// Says whether the run was told to wait.
class NotedWait final : public LockWait {
 public:
  void Started(const std::string&, std::uint32_t) override { waited = true; }
  bool KeepWaiting() override { return true; }
  bool waited = false;
};

// In a directory where anyone may make files but only their owner may
// remove them (the sticky bit, as in a shared group directory), another
// user's file, directory or FIFO at the lock file's name, or a lock file
// that this user may open for reading but not for writing, fails the run
// at once, naming it and whose it is: waiting would not help, and this
// user can neither move it nor use it. That is the most a run can do.
TEST_F(DirectoryLock, AnotherUsersThingAtTheLockFilesNameIsNamedAtOnceWithItsOwner) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can try it as a second user";
  const struct {
    const char* what;
    void (*make)(const std::string& lock);
  } cases[] = {
      {"a file that this user may not write",
       [](const std::string& lock) {
         testing::WriteFileBytes(lock, "");
         ASSERT_EQ(chmod(lock.c_str(), 0600), 0);
       }},
      {"a file that this user may not write",  // may read, though
       [](const std::string& lock) {
         testing::WriteFileBytes(lock, "");
         ASSERT_EQ(chmod(lock.c_str(), 0644), 0);
       }},
      {"a directory", [](const std::string& lock) { ASSERT_EQ(mkdir(lock.c_str(), 0700), 0); }},
      {"a device or other special file",
       [](const std::string& lock) { ASSERT_EQ(mkfifo(lock.c_str(), 0600), 0); }},
  };
  int round = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(++round) + ": " + c.what);
    ScratchDirectory shared;
    ASSERT_EQ(chmod(shared.Path().c_str(), 01777), 0);
    const std::string lock = shared / "halvex-setup.lock";
    c.make(lock);
    const InstallSettings settings{"C:\\s", shared.Path()};
    const std::string told = testing::InChildAs(65534, 65534, [&] {
      NoLauncher noBuild;
      SleepingClock clock;
      NotedWait wait;
      InstallServices services{SystemFileSystem(),        noBuild,
                               SystemLockFiles(),         clock,
                               SystemFileEncoding(),      SystemRandomSource(),
                               noBuild.WorkingDirectory(), CurrentRoot()};
      services.lockWait = &wait;
      const InstallOutcome outcome = RunInstall(settings, services);
      return std::string(wait.waited ? "waited; " : "") +
             (outcome.error.Kind() == ErrorKind::InTheWay ? "" : "another cause; ") +
             JoinedLine(FailureMessage(outcome));
    });
    EXPECT_EQ(told, "\"" + lock + "\" is " + c.what +
                        ", owned by another user (root), where the installer keeps the lock "
                        "file that stops two installations at once; it was left as it is. Move or "
                        "rename it, or ask its owner to, then install again. Nothing was written.");
    EXPECT_EQ(DirectoryEntries(shared.Path()), Names{"halvex-setup.lock"});
  }
}
#endif

}  // namespace
}  // namespace halvex

// What another user (or a program of the user's) changes on the disk
// between a run's look at its files and their writing, on POSIX: the run
// writes in the directories it looked at, held open since, or fails; it
// never writes where a swapped-in directory or link leads, and never
// opens a FIFO or device put at a file's name.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/posix/descriptor_posix.h"
#include "tests/support/expected_files.h"
#include "tests/support/expected_messages.h"
#include "core/failure_message.h"
#include "platform/forwarding_file_system.h"
#include "core/install_run.h"
#include "tests/support/launcher_doubles.h"
#include "tests/support/run_services.h"
#include "tests/support/test_files.h"

namespace halvex {
namespace {

using testing::DirectoryEntries;
using testing::ReadFileBytes;
using testing::ScratchDirectory;
using testing::WriteFileBytes;
using Names = std::vector<std::string>;

// The system's file system, and something done to the disk at the moment
// the run first asks whether a file may be replaced: after it has looked
// at both files' links and swept their directories, before it has made
// anything there.
class ChangedAfterTheLook final : public ForwardingFileSystem {
 public:
  explicit ChangedAfterTheLook(std::function<void()> change)
      : ForwardingFileSystem(SystemFileSystem()), change_(std::move(change)) {}

  Error CheckReplaceable(HeldDirectory& directory, const std::string& name) override {
    if (change_) std::exchange(change_, nullptr)();
    return ForwardingFileSystem::CheckReplaceable(directory, name);
  }

 private:
  std::function<void()> change_;
};

void Rename(const std::string& from, const std::string& to) {
  ASSERT_EQ(rename(from.c_str(), to.c_str()), 0) << from << " -> " << to << ": " << errno;
}

void Link(const std::string& to, const std::string& link) {
  ASSERT_EQ(symlink(to.c_str(), link.c_str()), 0) << link << ": " << errno;
}

// A directory on the way swapped for another, or for a link to another,
// once the run has looked: the files land in the directory looked at,
// under its new name, and the one swapped in stays empty.
TEST(SwappedAfterTheLook, DirectorySwappedInGetsNothingAndTheOneLookedAtGetsTheFiles) {
  const struct {
    const char* what;
    const char* given;          // the toolbox directory, in the work directory
    const char* pathInclLands;  // where the files must be, in the work directory
    const char* scriptLands;
    std::function<void(const std::string& work)> prepare;
    std::function<void(const std::string& work)> swap;
  } cases[] = {
      {"the toolbox directory, for a link to another", "toolbox", "looked-at/Path.incl",
       "looked-at/halvex.sce", [](const std::string&) {},
       [](const std::string& work) {
         Rename(work + "/toolbox", work + "/looked-at");
         Link(work + "/swapped-in", work + "/toolbox");
       }},
      {"a directory on its way, for a new one", "mid/toolbox", "looked-at/toolbox/Path.incl",
       "looked-at/toolbox/halvex.sce",
       [](const std::string& work) { testing::MakeDirectory(work + "/mid"); },
       [](const std::string& work) {
         Rename(work + "/mid", work + "/looked-at");
         testing::MakeDirectory(work + "/mid");
         Link(work + "/swapped-in", work + "/mid/toolbox");
       }},
      {"the directory Path.incl's link leads into, for a link to another", "toolbox",
       "looked-at/Path.incl", "toolbox/halvex.sce",
       [](const std::string& work) {
         testing::MakeDirectory(work + "/toolbox");
         testing::MakeDirectory(work + "/linked");
         WriteFileBytes(work + "/linked/Path.incl", "old\r\n");
         Link(work + "/linked/Path.incl", work + "/toolbox/Path.incl");
       },
       [](const std::string& work) {
         Rename(work + "/linked", work + "/looked-at");
         Link(work + "/swapped-in", work + "/linked");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDirectory work;
    const std::string given = work / c.given;
    testing::MakeDirectory(work / "swapped-in");
    c.prepare(work.Path());
    if (!testing::PathExists(given)) testing::MakeDirectory(given);
    ChangedAfterTheLook files([&] { c.swap(work.Path()); });
    NoLauncher noBuild;
    const InstallSettings settings{"C:\\s", given};
    const InstallOutcome outcome = RunInstall(settings, testing::ServicesWith(files, noBuild));
    EXPECT_FALSE(outcome.Failed()) << JoinedLine(FailureMessage(outcome));
    EXPECT_EQ(ReadFileBytes(work / c.pathInclLands),
              testing::ExpectedPathIncl("C:/s", given, given, "C:\\s"));
    EXPECT_EQ(ReadFileBytes(work / c.scriptLands), testing::ExpectedLoaderScript(given));
    EXPECT_EQ(DirectoryEntries(work / "swapped-in"), Names{});
  }
}

// The system's file system, and something done to the disk as soon as
// the run has opened its toolbox directory: before the lock is taken.
class ChangedAfterTheOpen final : public ForwardingFileSystem {
 public:
  explicit ChangedAfterTheOpen(std::function<void()> change)
      : ForwardingFileSystem(SystemFileSystem()), change_(std::move(change)) {}

  Result<std::unique_ptr<HeldDirectory>> OpenDirectory(const std::string& path) override {
    Result<std::unique_ptr<HeldDirectory>> opened = ForwardingFileSystem::OpenDirectory(path);
    if (change_) std::exchange(change_, nullptr)();
    return opened;
  }

 private:
  std::function<void()> change_;
};

// The system's lock files, and something done to the disk as soon as the
// run has taken its lock.
class ChangedAfterTheLock final : public LockFiles {
 public:
  explicit ChangedAfterTheLock(std::function<void()> change) : change_(std::move(change)) {}

  Result<std::unique_ptr<OurLock>> TryLock(HeldDirectory& directory,
                                           const std::string& name) override {
    Result<std::unique_ptr<OurLock>> attempt = SystemLockFiles().TryLock(directory, name);
    if (change_) std::exchange(change_, nullptr)();
    return attempt;
  }

 private:
  std::function<void()> change_;
};

// The toolbox directory, or one on its way, swapped for another once the
// run has opened it, before or after it has taken the lock: the lock is
// taken in the directory opened, and the files go where the lock is; the
// one swapped in gets nothing, not even a lock file (a lock there would
// keep out nobody who writes where this run writes).
TEST(SwappedAfterTheLook, LockLandsInTheDirectoryOpenedWithTheFiles) {
  struct Swap {
    const char* what;
    const char* given;  // the toolbox directory, in the work directory
    const char* lands;  // where the lock and the files must be
    std::function<void(const std::string& work)> swap;
  };
  const Swap swaps[] = {
      {"the toolbox directory, for a link to another", "toolbox", "looked-at",
       [](const std::string& work) {
         Rename(work + "/toolbox", work + "/looked-at");
         Link(work + "/swapped-in", work + "/toolbox");
       }},
      {"the toolbox directory, for a new one", "toolbox", "looked-at",
       [](const std::string& work) {
         Rename(work + "/toolbox", work + "/looked-at");
         testing::MakeDirectory(work + "/toolbox");
       }},
      {"a directory on its way, for a link to another", "mid/toolbox", "looked-at/toolbox",
       [](const std::string& work) {
         Rename(work + "/mid", work + "/looked-at");
         testing::MakeDirectory(work + "/swapped-in/toolbox");
         Link(work + "/swapped-in", work + "/mid");
       }},
  };
  for (const bool afterTheLock : {false, true})
    for (const Swap& c : swaps) {
      SCOPED_TRACE(std::string(c.what) + (afterTheLock ? ", after the lock" : ", before the lock"));
      ScratchDirectory work;
      const std::string given = work / c.given;
      testing::MakeDirectory(work / "swapped-in");
      testing::MakeDirectory(work / "mid");
      testing::MakeDirectory(given);
      const auto swap = [&] { c.swap(work.Path()); };
      ChangedAfterTheOpen files(afterTheLock ? nullptr : std::function<void()>(swap));
      ChangedAfterTheLock locks(afterTheLock ? std::function<void()>(swap) : nullptr);
      NoLauncher noBuild;
      const InstallSettings settings{"C:\\s", given};
      const InstallOutcome outcome =
          RunInstall(settings, {files, noBuild, locks, SystemClock(), SystemFileEncoding(),
                                SystemRandomSource(), noBuild.WorkingDirectory(), CurrentRoot()});
      EXPECT_FALSE(outcome.Failed()) << JoinedLine(FailureMessage(outcome));
      EXPECT_EQ(DirectoryEntries(work / c.lands),
                testing::WithLockFileLeft({"Path.incl", "halvex.sce"}));
      EXPECT_EQ(ReadFileBytes(work / c.lands + "/Path.incl"),
                testing::ExpectedPathIncl("C:/s", given, given, "C:\\s"));
      EXPECT_EQ(ReadFileBytes(work / c.lands + "/halvex.sce"),
                testing::ExpectedLoaderScript(given));
      // What has the given name now holds nothing of the run.
      EXPECT_EQ(DirectoryEntries(given), Names{});
    }
}

// A FIFO, or a link to one, put at Path.incl's name once the run has
// looked and found a plain file there: the run fails naming it, and
// nobody ever opened the FIFO (its reader would see the writer's close).
TEST(SwappedAfterTheLook, FifoOrLinkPutAtTheNameIsNeverOpened) {
  const struct {
    const char* what;
    bool link;  // a link to the FIFO, else the FIFO itself
    std::uint32_t error;
  } cases[] = {
      {"a link to a FIFO", true, ELOOP},
      {"a FIFO", false, ENXIO},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDirectory toolbox, nodes;
    const std::string pathIncl = toolbox / "Path.incl";
    WriteFileBytes(pathIncl, "old\r\n");
    const std::string fifo = c.link ? nodes / "fifo" : pathIncl;
    UniqueDescriptor reader;
    ChangedAfterTheLook files([&] {
      ASSERT_EQ(unlink(pathIncl.c_str()), 0);
      ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
      if (c.link) Link(fifo, pathIncl);
      // With a reader there, a writer's open would not fail: it would go
      // through, and its close would hang the reader up.
      reader.Reset(open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    });
    NoLauncher noBuild;
    const InstallSettings settings{"C:\\s", toolbox.Path()};
    const InstallOutcome outcome = RunInstall(settings, testing::ServicesWith(files, noBuild));
    ASSERT_TRUE(reader);
    EXPECT_EQ(JoinedLine(FailureMessage(outcome)),
              "Path.incl could not be written in the Halvex directory \"" + toolbox.Path() +
                  "\". " + testing::PlatformLine("Cannot write \"" + pathIncl + "\"", c.error) +
                  " Nothing was written.");
    pollfd seen{reader.Get(), POLLIN, 0};
    ASSERT_GE(poll(&seen, 1, 0), 0);
    EXPECT_EQ(seen.revents & POLLHUP, 0) << "the FIFO was opened for writing";
    struct stat info {};
    ASSERT_EQ(lstat(pathIncl.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & S_IFMT, c.link ? S_IFLNK : S_IFIFO);
    EXPECT_EQ(DirectoryEntries(toolbox.Path()), testing::WithLockFileLeft({"Path.incl"}));
  }
}

}  // namespace
}  // namespace halvex

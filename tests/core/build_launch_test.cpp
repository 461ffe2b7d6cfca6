// The build is started as "nmake /f Makefile.mak", found on the search
// path, in the installer's own working directory, maximized, and nobody
// waits for it.
#include "core/install_run.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "tests/support/build_recorder.h"
#include "core/install_lock.h"
#include "tests/support/platform_errors.h"
#include "tests/support/test_environment.h"
#include "tests/support/test_files.h"

namespace halvex {
namespace {

using testing::ReadFileBytes;
using testing::ScratchDirectory;

// The stand-in nmake on the search path, holding until released, with its
// record of each start in `log`; the current directory is `work`.
class HeldStandInBuild : public ::testing::Test {
 protected:
  // Whether the stand-in has written at least `expected`'s length.
  bool Started(const std::string& expected) const {
    return testing::WaitFor(
        [&] { return testing::PathExists(log) && ReadFileBytes(log).size() >= expected.size(); });
  }
  // Lets the stand-in go; whether it then notes so after `expected`.
  bool ReleasedAfter(const std::string& expected) const {
    testing::WriteFileBytes(release, "");
    return testing::WaitFor([&] { return ReadFileBytes(log) == expected + "released\n"; });
  }

  ScratchDirectory work, records;
  const std::string log = records / "nmake.log";
  const std::string release = records / "release";
  testing::EnvironmentOverride path{"PATH", testing::FakeNmakeDirectory()};
  testing::EnvironmentOverride logVariable{"HALVEX_FAKE_NMAKE_LOG", log};
  testing::EnvironmentOverride holdVariable{"HALVEX_FAKE_NMAKE_HOLD", release};
  testing::CurrentDirectoryOverride directory{work.Path()};
};

TEST_F(HeldStandInBuild, StartsNmakeMaximizedInTheCurrentDirectoryWithoutWaiting) {
  ASSERT_FALSE(StartBuildUnchecked(SystemProcessLauncher()));

  // The stand-in holds until released: a launcher that waited for it would
  // not have returned yet.
  const std::string expected = testing::ExpectedNmakeRecord(work.Path());
  ASSERT_TRUE(Started(expected)) << "the stand-in nmake never started";
  EXPECT_EQ(ReadFileBytes(log), expected);
  EXPECT_TRUE(ReleasedAfter(expected));
}

// The build runs on after the installer has ended: it must not hold the
// directory's lock meanwhile, so it inherits neither the lock's
// descriptor nor its handle.
TEST_F(HeldStandInBuild, StartedWhileTheLockIsHeldInheritsNoLock) {
  testing::EnvironmentOverride lockVariable("HALVEX_FAKE_NMAKE_LOCK", work / InstallLockName);
  std::string expected = testing::ExpectedNmakeRecord(work.Path());
#ifndef _WIN32
  expected += "lock=none\n";
#endif
  {
    const InstallLock lock(work.Path(), 0, SystemFileSystem(), SystemLockFiles(), nullptr,
                           SystemClock());
    ASSERT_TRUE(lock.Taken());
    ASSERT_FALSE(StartBuildUnchecked(SystemProcessLauncher()));
    ASSERT_TRUE(Started(expected)) << "the stand-in nmake never started";
  }
  {
    // The build still runs, waiting for its release.
    const InstallLock next(work.Path(), 0, SystemFileSystem(), SystemLockFiles(), nullptr,
                           SystemClock());
    EXPECT_TRUE(next.Taken()) << "the build holds the lock";
  }
  EXPECT_EQ(ReadFileBytes(log), expected);
  EXPECT_TRUE(ReleasedAfter(expected));
}

TEST(StartBuildUnchecked, MissingNmakeReturnsTheLaunchersError) {
  ScratchDirectory work, emptyPath;
  testing::EnvironmentOverride path("PATH", emptyPath.Path());
  testing::CurrentDirectoryOverride directory(work.Path());
  const Error error = StartBuildUnchecked(SystemProcessLauncher());
  ASSERT_TRUE(error);
  EXPECT_EQ(error.Number(), testing::ProgramNotFoundError);
  EXPECT_EQ(error.Action(), "Cannot start \"nmake /f Makefile.mak\"");
  EXPECT_FALSE(error.Description().empty());
}

#ifndef _WIN32
// An nmake planted in the current directory (the toolbox directory, which
// others may write) and below it: PATH's empty and relative entries lead
// there, and none of them is looked in. Where PATH also has an absolute
// directory with nmake, that one starts; where it has none, nothing does.
TEST(StartBuildUnchecked, PlantedNmakeInTheCurrentDirectoryNeverRuns) {
  ScratchDirectory work, records, emptyPath;
  const std::string marker = records / "planted-nmake-ran";
  for (const std::string& place : {work.Path(), work / "a", work / "b", work / "bin"}) {
    if (place != work.Path()) testing::MakeDirectory(place);
    testing::WriteFileBytes(place + "/nmake", "#!/bin/sh\necho \"$0\" >>'" + marker + "'\n");
    ASSERT_EQ(chmod((place + "/nmake").c_str(), 0755), 0);
  }
  const std::string stand = testing::FakeNmakeDirectory();
  const struct {
    std::string path;
    bool standInStarts;
  } cases[] = {
      {":" + emptyPath.Path(), false},
      {emptyPath.Path() + ":", false},
      {"a::b", false},
      {".:" + emptyPath.Path(), false},
      {"bin", false},
      {":" + stand, true},
      {stand + ":", true},
      {".:a:" + stand, true},
  };
  testing::CurrentDirectoryOverride directory(work.Path());
  for (const auto& c : cases) {
    SCOPED_TRACE("PATH=" + c.path);
    const std::string log = records / "nmake.log";
    std::remove(log.c_str());
    testing::EnvironmentOverride path("PATH", c.path);
    testing::EnvironmentOverride logVariable("HALVEX_FAKE_NMAKE_LOG", log);
    const Error error = StartBuildUnchecked(SystemProcessLauncher());
    if (c.standInStarts) {
      ASSERT_FALSE(error) << error.Message();
      const std::string expected = testing::ExpectedNmakeRecord(work.Path());
      ASSERT_TRUE(testing::WaitFor([&] {
        return testing::PathExists(log) && ReadFileBytes(log).size() >= expected.size();
      })) << "the stand-in nmake never started";
      EXPECT_EQ(ReadFileBytes(log), expected);
    } else {
      ASSERT_TRUE(error);
      EXPECT_EQ(error.Number(), testing::ProgramNotFoundError);
    }
    EXPECT_FALSE(testing::PathExists(marker)) << ReadFileBytes(marker);
  }
}
#endif

}  // namespace
}  // namespace halvex

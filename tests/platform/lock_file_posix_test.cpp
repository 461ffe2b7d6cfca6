// The POSIX lock file against another process that changes what has its
// name at the worst moments, which the attempt's hooks reproduce exactly:
// a link put there is never followed, a lock on a file that lost the name
// is never kept, and the release deletes nothing.
#include "lock_file_posix.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "lock_files.h"
#include "test_files.h"

namespace halvex {
namespace {

using testing::ReadFileBytes;
using testing::ScratchDirectory;
using testing::WriteFileBytes;

struct Scene {
  std::string lock;
  std::string spare;   // an empty file, to move over the lock's name
  std::string victim;  // a file of the user's elsewhere, with content
  bool changed = false;
};

// What another process does at one moment, once.
using Change = void (*)(Scene&);

void LinkToTheVictim(Scene& scene) {
  std::remove(scene.lock.c_str());
  ASSERT_EQ(symlink(scene.victim.c_str(), scene.lock.c_str()), 0);
}
void MoveAnotherFileOver(Scene& scene) {
  ASSERT_EQ(rename(scene.spare.c_str(), scene.lock.c_str()), 0);
}
void RemoveTheName(Scene& scene) { ASSERT_EQ(unlink(scene.lock.c_str()), 0); }

template <Change change>
void Once(void* context) {
  auto& scene = *static_cast<Scene*>(context);
  if (scene.changed) return;
  scene.changed = true;
  change(scene);
}

TEST(PosixLockFile, NameChangedWhileItIsTakenIsNeverFollowedNorHeldByTheWrongFile) {
  const struct {
    const char* what;
    bool existing;  // an empty lock file is there at the start
    void (*beforeOpen)(void*);
    void (*beforeRecheck)(void*);
    LockStatus status;
    LockObstacle inTheWay;  // for InTheWay
  } cases[] = {
      {"a link to the user's file put in its place before it is opened", true,
       Once<LinkToTheVictim>, nullptr, LockStatus::InTheWay, LockObstacle::SymbolicLink},
      {"another file moved over the taken one", true, nullptr, Once<MoveAnotherFileOver>,
       LockStatus::Taken, LockObstacle::None},
      {"another file moved over the made one", false, nullptr, Once<MoveAnotherFileOver>,
       LockStatus::Taken, LockObstacle::None},
      {"the taken one removed", true, nullptr, Once<RemoveTheName>, LockStatus::Taken,
       LockObstacle::None},
      {"the made one removed", false, nullptr, Once<RemoveTheName>, LockStatus::Taken,
       LockObstacle::None},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDirectory directory;
    Scene scene{directory / "halvex-setup.lock", directory / "spare", directory / "notes"};
    WriteFileBytes(scene.spare, "");
    WriteFileBytes(scene.victim, "the user's notes");
    if (c.existing) WriteFileBytes(scene.lock, "");

    const LockAttempt attempt =
        TryLockFileWithHooks(scene.lock, {&scene, c.beforeOpen, c.beforeRecheck});
    const LockStatus status = attempt.status;
    EXPECT_EQ(status, c.status) << attempt.error.Message();
    EXPECT_TRUE(scene.changed);
    EXPECT_EQ(ReadFileBytes(scene.victim), "the user's notes");
    if (status == LockStatus::InTheWay) {
      EXPECT_EQ(attempt.obstacle, c.inTheWay);
      continue;
    }
    // What has the name now is what is held: nobody else can take it.
    EXPECT_EQ(SystemLockFiles().TryLock(scene.lock).status, LockStatus::Held);
  }
}

// Released, the lock leaves its file for the next run, and never deletes
// what has the name by then, a file of the user's with content.
TEST(PosixLockFile, ReleaseLeavesTheEmptyFileAndNeverDeletesWhatTookTheName) {
  const struct {
    const char* what;
    bool replaced;
    std::string left;
  } cases[] = {
      {"the lock file as it was", false, ""},
      {"a file with content moved over it meanwhile", true, "the user's notes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDirectory directory;
    const std::string lock = directory / "halvex-setup.lock";
    {
      const LockAttempt held = SystemLockFiles().TryLock(lock);
      ASSERT_EQ(held.status, LockStatus::Taken);
      if (c.replaced) {
        WriteFileBytes(directory / "notes", c.left);
        ASSERT_EQ(rename((directory / "notes").c_str(), lock.c_str()), 0);
      }
    }
    EXPECT_EQ(testing::DirectoryEntries(directory.Path()),
              std::vector<std::string>{"halvex-setup.lock"});
    EXPECT_EQ(ReadFileBytes(lock), c.left);
  }
}

}  // namespace
}  // namespace halvex

// The POSIX lock file against another process that changes what has its
// name at the worst moments, which the attempt's hooks reproduce exactly:
// a link put there is never followed, a lock on a file that lost the name
// is never kept, and the release deletes nothing.
#include "platform/posix/lock_file_posix.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/lock_files.h"
#include "platform/platform.h"
#include "tests/support/read_only.h"
#include "tests/support/test_files.h"

namespace halvex {
namespace {

using testing::AclText;
using testing::ReadFileBytes;
using testing::ScratchDirectory;
using testing::WriteFileBytes;

// The directory of the lock file `lock`, held as a run holds it.
std::unique_ptr<HeldDirectory> HeldDirectoryOf(const std::string& lock) {
  Result<std::unique_ptr<HeldDirectory>> opened =
      SystemFileSystem().OpenDirectory(lock.substr(0, lock.rfind('/')));
  EXPECT_FALSE(opened.error) << opened.error.Message();
  return std::move(opened.value);
}

std::string NameOf(const std::string& lock) { return lock.substr(lock.rfind('/') + 1); }

// One attempt on the lock file at `lock`, in its directory held for it.
Result<std::unique_ptr<OurLock>> TryLockAt(const std::string& lock) {
  const std::unique_ptr<HeldDirectory> directory = HeldDirectoryOf(lock);
  if (!directory) return {nullptr, Error::Refusal("not opened")};
  return SystemLockFiles().TryLock(*directory, NameOf(lock));
}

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
    ErrorKind status;
    LockObstacle inTheWay;  // for InTheWay
  } cases[] = {
      {"a link to the user's file put in its place before it is opened", true,
       Once<LinkToTheVictim>, nullptr, ErrorKind::InTheWay, LockObstacle::SymbolicLink},
      {"another file moved over the taken one", true, nullptr, Once<MoveAnotherFileOver>,
       ErrorKind::None, LockObstacle::None},
      {"another file moved over the made one", false, nullptr, Once<MoveAnotherFileOver>,
       ErrorKind::None, LockObstacle::None},
      {"the taken one removed", true, nullptr, Once<RemoveTheName>, ErrorKind::None,
       LockObstacle::None},
      {"the made one removed", false, nullptr, Once<RemoveTheName>, ErrorKind::None,
       LockObstacle::None},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDirectory directory;
    Scene scene{directory / "halvex-setup.lock", directory / "spare", directory / "notes"};
    WriteFileBytes(scene.spare, "");
    WriteFileBytes(scene.victim, "the user's notes");
    if (c.existing) WriteFileBytes(scene.lock, "");

    const std::unique_ptr<HeldDirectory> held = HeldDirectoryOf(scene.lock);
    ASSERT_TRUE(held);
    const Result<std::unique_ptr<OurLock>> attempt =
        TryLockFileWithHooks(*held, NameOf(scene.lock), {&scene, c.beforeOpen, c.beforeRecheck});
    const ErrorKind status = attempt.error.Kind();
    EXPECT_EQ(status, c.status) << attempt.error.Message();
    EXPECT_TRUE(scene.changed);
    EXPECT_EQ(ReadFileBytes(scene.victim), "the user's notes");
    if (status == ErrorKind::InTheWay) {
      EXPECT_EQ(attempt.error.ObstacleInTheWay().what, c.inTheWay);
      continue;
    }
    // What has the name now is what is held: nobody else can take it.
    EXPECT_EQ(TryLockAt(scene.lock).error.Kind(), ErrorKind::HeldByAnother);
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
      const Result<std::unique_ptr<OurLock>> held = TryLockAt(lock);
      ASSERT_EQ(held.error.Kind(), ErrorKind::None);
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

constexpr unsigned Nobody = 65534;  // and nogroup

// The lock file a run makes may be opened by those who may write its
// directory, that is, install there, and by nobody else, whatever the
// umask: decided from the directory's mode, or its access list. Made by
// root in another user's directory, it is that user's, so that they can
// install there again on their own.
TEST(PosixLockFile, MadeForThoseWhoMayWriteTheDirectoryAndNobodyElse) {
  const bool root = geteuid() == 0;
  const unsigned self = geteuid();
  constexpr unsigned Secret = 4343;  // a group nobody is not in
  const struct {
    const char* what;
    mode_t directoryMode;
    unsigned directoryOwner, directoryGroup;  // other than this user's: as root only
    std::string directoryAcl;                 // setfacl -m entries, or none
    bool byNobody;                            // the run is nobody's (as root only)
    std::string access;                       // getfacl of the lock file
    unsigned lockOwner, lockGroup;
  } cases[] = {
      {"only its owner may write it", 0755, self, self, "", false,
       "user::rw-\ngroup::---\nother::---\n\n", self, self},
      {"its group may write it", 0775, Nobody, Nobody, "", false,
       "user::rw-\ngroup::rw-\nother::---\n\n", Nobody, Nobody},
      {"anyone may write it, sticky", 01777, self, self, "", false,
       "user::rw-\ngroup::rw-\nother::rw-\n\n", self, self},
      {"its group may only read it", 0750, Nobody, Nobody, "", false,
       "user::rw-\ngroup::---\nother::---\n\n", Nobody, self},
      {"a list names who may write it", 0755, self, self, "u:4242:rwx,g:4343:rx,g::rwx,m::rwx",
       false, "user::rw-\nuser:4242:rw-\ngroup::rw-\ngroup:4343:---\nmask::rw-\nother::---\n\n",
       self, self},
      {"a list whose mask takes the write away", 0755, self, self, "u:4242:rwx,m::rx", false,
       "user::rw-\nuser:4242:---\ngroup::---\nmask::---\nother::---\n\n", self, self},
      // The lock file cannot be given the directory's group: its own
      // group, which may not write the directory, gets nothing.
      {"a list names the user, who is not in its group", 0775, self, Secret, "u:65534:rwx", true,
       "user::rw-\nuser:65534:rw-\ngroup::---\nmask::rw-\nother::---\n\n", Nobody, Nobody},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (!root && (c.byNobody || c.directoryOwner != self || c.directoryGroup != self)) continue;
    ScratchDirectory directory;
    const std::string toolbox = directory / "toolbox";
    testing::MakeDirectory(toolbox);
    ASSERT_EQ(chown(toolbox.c_str(), c.directoryOwner, c.directoryGroup), 0);
    ASSERT_EQ(chmod(toolbox.c_str(), c.directoryMode), 0);
    if (!c.directoryAcl.empty() &&
        std::system(
            ("setfacl -m '" + c.directoryAcl + "' '" + toolbox + "' 2>/dev/null").c_str()) != 0) {
      GTEST_SKIP() << "setfacl could not set an access list here (is the acl package there?)";
    }
    const std::string lock = toolbox + "/halvex-setup.lock";
    const auto take = [&] {
      const mode_t previous = umask(0);  // the mode given must not be the umask's
      const Result<std::unique_ptr<OurLock>> taken = TryLockAt(lock);
      umask(previous);
      return taken.error.Kind() == ErrorKind::None ? std::string("taken") : taken.error.Message();
    };
    EXPECT_EQ(c.byNobody ? testing::InChildAs(Nobody, Nobody, take) : take(), "taken");
    EXPECT_EQ(AclText(lock), c.access);
    struct stat info {};
    ASSERT_EQ(stat(lock.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, c.lockOwner);
    EXPECT_EQ(info.st_gid, c.lockGroup);
  }
}

// A reader who may not write the directory cannot hold every run out: he
// cannot open the lock file at all, neither one a run made nor one an
// older run left readable by all (0644), which the next run narrows. Made
// or narrowed by root in another user's directory, it is that user's, who
// takes it on their own.
TEST(PosixLockFile, ReaderWhoMayNotWriteTheDirectoryCannotOpenIt) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can try it as a second user";
  constexpr unsigned Reader = 4242;
  for (const bool leftWide : {false, true}) {
    SCOPED_TRACE(leftWide ? "left 0644 by an older run" : "made by a run");
    ScratchDirectory directory;
    const std::string toolbox = directory / "toolbox";
    testing::MakeDirectory(toolbox);
    ASSERT_EQ(chown(toolbox.c_str(), Nobody, Nobody), 0);
    ASSERT_EQ(chmod(toolbox.c_str(), 0755), 0);
    const std::string lock = toolbox + "/halvex-setup.lock";
    if (leftWide) {
      WriteFileBytes(lock, "");
      ASSERT_EQ(chmod(lock.c_str(), 0644), 0);
    }
    { ASSERT_EQ(TryLockAt(lock).error.Kind(), ErrorKind::None); }
    const std::string opened = testing::InChildAs(Reader, Reader, [&] {
      const int fd = open(lock.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd >= 0) close(fd);
      return std::string(fd >= 0 ? "opened" : std::strerror(errno));
    });
    EXPECT_EQ(opened, std::strerror(EACCES));
    const std::string taken = testing::InChildAs(Nobody, Nobody, [&] {
      return std::to_string(static_cast<int>(TryLockAt(lock).error.Kind()));
    });
    EXPECT_EQ(taken, std::to_string(static_cast<int>(ErrorKind::None)));
    EXPECT_EQ(AclText(lock), "user::rw-\ngroup::---\nother::---\n\n");
  }
}

}  // namespace
}  // namespace halvex

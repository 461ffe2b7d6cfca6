// A replaced file changes only its content: what the user set on the old
// file (POSIX mode, owner and group; Windows attributes) stays, and a file
// that did not exist gets what any new file gets. On Windows a target that
// someone holds open for a moment is replaced once they let go.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "line_writer.h"
#include "test_files.h"

#ifdef _WIN32
#include <windows.h>

#include "utf16_win32.h"
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace halvex {
namespace {

using testing::ReadFileBytes;
using testing::ScratchDirectory;
using testing::WriteFileBytes;

Error WriteNewContent(const std::string& path) {
  return WriteTextFile(path, {"new"}, SystemFileSystem());
}

#ifndef _WIN32

mode_t ModeOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

class Umask {
 public:
  explicit Umask(mode_t mask) : previous_(umask(mask)) {}
  ~Umask() { umask(previous_); }

 private:
  mode_t previous_;
};

// Old modes that the umask would narrow or that a new file never gets.
TEST(ReplacedFile, KeepsTheOldModeWhateverTheUmask) {
  const struct {
    mode_t old;
    mode_t mask;
  } cases[] = {{0600, 022}, {0640, 022}, {0604, 077}, {0666, 022}, {0660, 027}, {0700, 022}};
  for (const auto& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.old) + ", umask " + std::to_string(c.mask));
    ScratchDirectory directory;
    const std::string path = directory / "Path.incl";
    WriteFileBytes(path, "old");
    ASSERT_EQ(chmod(path.c_str(), c.old), 0);
    const Umask mask(c.mask);
    ASSERT_FALSE(WriteNewContent(path));
    EXPECT_EQ(ReadFileBytes(path), "new\r\n");
    EXPECT_EQ(ModeOf(path), c.old);
  }
}

TEST(ReplacedFile, NewFileGetsTheModeTheUmaskLeaves) {
  for (const mode_t mask : {mode_t{022}, mode_t{077}, mode_t{027}}) {
    SCOPED_TRACE("umask " + std::to_string(mask));
    ScratchDirectory directory;
    const std::string path = directory / "Path.incl";
    const Umask umask(mask);
    ASSERT_FALSE(WriteNewContent(path));
    EXPECT_EQ(ModeOf(path), 0666 & ~mask);
  }
}

// Only root may give a file to someone else, so only root can show it.
TEST(ReplacedFile, KeepsTheOldOwnerAndGroup) {
  if (geteuid() != 0) GTEST_SKIP() << "only root may give a file another owner";
  constexpr uid_t nobody = 65534;
  constexpr gid_t nogroup = 65534;
  ScratchDirectory directory;
  const std::string path = directory / "halvex.sce";
  WriteFileBytes(path, "old");
  ASSERT_EQ(chown(path.c_str(), nobody, nogroup), 0);
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  ASSERT_FALSE(WriteNewContent(path));
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, nobody);
  EXPECT_EQ(info.st_gid, nogroup);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

#else

DWORD AttributesOf(const std::string& path) { return GetFileAttributesW(ToUtf16(path).c_str()); }

// Wine keeps DOS attributes only where the file system stores extended
// attributes (user.DOSATTRIB); without them every case below would pass
// for nothing.
TEST(ReplacedFile, KeepsTheOldAttributes) {
  const DWORD cases[] = {
      FILE_ATTRIBUTE_HIDDEN,
      FILE_ATTRIBUTE_SYSTEM,
      FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE,
      FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED,
      FILE_ATTRIBUTE_NORMAL,  // not even archive, which a new file gets
  };
  for (const DWORD set : cases) {
    SCOPED_TRACE("attributes " + std::to_string(set));
    ScratchDirectory directory;
    const std::string path = directory / "Path.incl";
    WriteFileBytes(path, "old");
    ASSERT_TRUE(SetFileAttributesW(ToUtf16(path).c_str(), set));
    // What this file system keeps of them (Wine drops not-content-indexed).
    const DWORD kept = AttributesOf(path);
    if ((set & FILE_ATTRIBUTE_HIDDEN) && !(kept & FILE_ATTRIBUTE_HIDDEN)) {
      GTEST_SKIP() << "this file system keeps no DOS attributes";
    }
    ASSERT_FALSE(WriteNewContent(path));
    EXPECT_EQ(ReadFileBytes(path), "new\r\n");
    EXPECT_EQ(AttributesOf(path), kept);
  }
}

TEST(ReplacedFile, NewFileGetsTheAttributesOfAnyNewFile) {
  ScratchDirectory directory;
  WriteFileBytes(directory / "any new file", "");
  ASSERT_FALSE(WriteNewContent(directory / "Path.incl"));
  EXPECT_EQ(AttributesOf(directory / "Path.incl"), AttributesOf(directory / "any new file"));
}

// Someone else's handle on the target, as a virus scanner or an indexer
// keeps one for a moment: with read and write sharing but no delete
// sharing, which is what stops a move over it.
HANDLE HoldOpen(const std::string& path) {
  return CreateFileW(ToUtf16(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

DWORD WINAPI CloseSoon(void* handle) {
  Sleep(200);
  CloseHandle(static_cast<HANDLE>(handle));
  return 0;
}

TEST(ReplacedFile, TargetHeldForAMomentIsReplacedOnceLetGo) {
  ScratchDirectory directory;
  const std::string path = directory / "Path.incl";
  WriteFileBytes(path, "old");
  LineWriter writer;
  ASSERT_FALSE(writer.Open(path));
  ASSERT_FALSE(writer.WriteLine("new"));
  const HANDLE held = HoldOpen(path);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const HANDLE closer = CreateThread(nullptr, 0, CloseSoon, held, 0, nullptr);
  ASSERT_NE(closer, nullptr);
  EXPECT_FALSE(writer.Close());
  WaitForSingleObject(closer, INFINITE);
  CloseHandle(closer);
  EXPECT_EQ(ReadFileBytes(path), "new\r\n");
  EXPECT_EQ(testing::DirectoryEntries(directory.Path()), std::vector<std::string>{"Path.incl"});
}

// Held for good, the target counts as refused after the short wait, and
// keeps its old content.
TEST(ReplacedFile, TargetHeldThroughoutFailsAndKeepsItsContent) {
  ScratchDirectory directory;
  const std::string path = directory / "Path.incl";
  WriteFileBytes(path, "old");
  const HANDLE held = HoldOpen(path);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const Error error = WriteNewContent(path);
  ASSERT_TRUE(error) << "a held target was replaced";
  EXPECT_TRUE(error.Number() == ERROR_ACCESS_DENIED || error.Number() == ERROR_SHARING_VIOLATION)
      << error.Message();
  CloseHandle(held);
  EXPECT_EQ(ReadFileBytes(path), "old");
  EXPECT_EQ(testing::DirectoryEntries(directory.Path()), std::vector<std::string>{"Path.incl"});
}

#endif

}  // namespace
}  // namespace halvex

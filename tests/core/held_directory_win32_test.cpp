// The directories a run holds on Windows: while it holds the toolbox
// directory, no component of its path can be renamed away (and another
// put in its place), so that what the run does by a name under that path
// happens in the directory it looked at; once it lets go, they can.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/lock_files.h"
#include "platform/platform.h"
#include "tests/support/test_files.h"
#include "platform/win32/utf16_win32.h"

namespace halvex {
namespace {

// Wine keeps share modes in its server but renames a directory through
// the Unix call whatever handles are open on it.
bool UnderWine() {
  return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

bool Renamed(const std::string& from, const std::string& to) {
  return MoveFileExW(ToUtf16(from).c_str(), ToUtf16(to).c_str(), 0) != 0;
}

// What opening `path` for deletion, as a rename must, gives another opener
// that shares everything: 0, or the error it fails with.
DWORD OpenForDeletion(const std::string& path) {
  const HANDLE handle = CreateFileW(ToUtf16(path).c_str(), DELETE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return GetLastError();
  CloseHandle(handle);
  return 0;
}

// The share mode that keeps a component in place, as far as Wine shows
// it: Wine keeps share modes in its server, so a second opener that asks
// to delete (or rename) a held component is refused there too, even where
// Wine's own rename would not ask.
TEST(HeldDirectory, EveryComponentRefusesAnOpenerThatWouldDeleteIt) {
  testing::ScratchDirectory work;
  testing::MakeDirectory(work / "outer");
  testing::MakeDirectory(work / "outer\\toolbox");
  const char* const components[] = {"outer", "outer\\toolbox"};
  {
    Result<std::unique_ptr<HeldDirectory>> held =
        SystemFileSystem().OpenDirectory(work / "outer\\toolbox");
    ASSERT_FALSE(held.error) << held.error.Message();
    for (const char* component : components) {
      SCOPED_TRACE(component);
      EXPECT_EQ(OpenForDeletion(work / component), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    }
  }
  for (const char* component : components) {
    SCOPED_TRACE(component);
    EXPECT_EQ(OpenForDeletion(work / component), 0u);
  }
}

TEST(HeldDirectory, NoComponentOfItsPathCanBeRenamedWhileHeld) {
  if (UnderWine())
    GTEST_SKIP() << "Wine renames a directory that is held without FILE_SHARE_DELETE";
  const struct {
    const char* what;
    const char* renamed;  // in the work directory
  } cases[] = {
      {"the directory itself", "outer\\toolbox"},
      {"the directory that holds it", "outer"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::ScratchDirectory work;
    testing::MakeDirectory(work / "outer");
    testing::MakeDirectory(work / "outer\\toolbox");
    const std::string renamed = work / c.renamed;
    {
      Result<std::unique_ptr<HeldDirectory>> held =
          SystemFileSystem().OpenDirectory(work / "outer\\toolbox");
      ASSERT_FALSE(held.error) << held.error.Message();
      ASSERT_TRUE(held.value);
      EXPECT_FALSE(Renamed(renamed, renamed + ".away"));
      EXPECT_TRUE(testing::PathExists(work / "outer\\toolbox"));
    }
    EXPECT_TRUE(Renamed(renamed, renamed + ".away"));
  }
}

// The sweep lists the held directory through its own handle: every name,
// also past what one call returns and in every script, none twice, and
// all of them again on a second listing through the same handle.
TEST(HeldDirectory, ListsEveryNameThroughItsHandleAgainAndAgain) {
  using Names = std::vector<std::string>;
  Names many;
  for (int i = 0; i < 300; ++i) {
    many.push_back("a name long enough that three hundred of them fill more than one call " +
                   std::to_string(1000 + i));
  }
  const struct {
    const char* what;
    Names names;
  } cases[] = {
      {"nothing", {}},
      {"files and a directory", {"Path.incl", "halvex.sce", "sub"}},
      {"names in other scripts", {"Gr\u00F6\u00DFe", "\u8868", "\u20AC.tmp"}},
      {"more than one call's worth", many},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::ScratchDirectory work;
    for (const std::string& name : c.names) {
      if (name == "sub") {
        testing::MakeDirectory(work / name);
      } else {
        testing::WriteFileBytes(work / name, "");
      }
    }
    Names expected = c.names;
    std::sort(expected.begin(), expected.end());
    Result<std::unique_ptr<HeldDirectory>> held = SystemFileSystem().OpenDirectory(work.Path());
    ASSERT_FALSE(held.error) << held.error.Message();
    ASSERT_TRUE(held.value);
    for (const char* listing : {"first", "second"}) {
      SCOPED_TRACE(listing);
      Result<std::vector<std::string>> listed = SystemFileSystem().ListDirectory(*held.value);
      ASSERT_FALSE(listed.error) << listed.error.Message();
      std::sort(listed.value.begin(), listed.value.end());
      EXPECT_EQ(listed.value, expected);
    }
  }
}

// The current directory as it was, set back when the test ends.
class CurrentDirectoryKept {
 public:
  CurrentDirectoryKept() {
    wchar_t path[MAX_PATH];
    const DWORD length = GetCurrentDirectoryW(MAX_PATH, path);
    kept_.assign(path, length < MAX_PATH ? length : 0);
  }
  ~CurrentDirectoryKept() { SetCurrentDirectoryW(kept_.c_str()); }
  CurrentDirectoryKept(const CurrentDirectoryKept&) = delete;
  CurrentDirectoryKept& operator=(const CurrentDirectoryKept&) = delete;

 private:
  std::wstring kept_;
};

// A directory given relative to the current one is the one the current
// directory led to when it was opened: a later change of the current
// directory (a folder picker may make one) sends neither the lock nor a
// file anywhere else.
TEST(HeldDirectory, ARelativeOneStaysTheOneOpenedWhenTheCurrentDirectoryChanges) {
  testing::ScratchDirectory work;
  for (const char* made : {"first", "first\\toolbox", "second", "second\\toolbox"}) {
    testing::MakeDirectory(work / made);
  }
  const CurrentDirectoryKept kept;
  ASSERT_TRUE(SetCurrentDirectoryW(ToUtf16(work / "first").c_str()));
  Result<std::unique_ptr<HeldDirectory>> held = SystemFileSystem().OpenDirectory("toolbox");
  ASSERT_FALSE(held.error) << held.error.Message();
  ASSERT_TRUE(held.value);
  HeldDirectory& toolbox = *held.value;
  ASSERT_TRUE(SetCurrentDirectoryW(ToUtf16(work / "second").c_str()));

  Result<std::unique_ptr<OurLock>> lock = SystemLockFiles().TryLock(toolbox, "halvex-setup.lock");
  ASSERT_FALSE(lock.error) << lock.error.Message();
  ASSERT_TRUE(lock.value);
  Result<std::unique_ptr<WritableFile>> made =
      SystemFileSystem().CreateNew(toolbox, "Path.incl.~1.tmp");
  ASSERT_TRUE(made.value) << made.error.Message();
  WritableFile& file = *made.value;
  ASSERT_FALSE(file.Write("new\r\n"));
  ASSERT_FALSE(file.Flush());
  ASSERT_FALSE(SystemFileSystem().CheckReplaceable(toolbox, "Path.incl"));
  const Error replaced =
      SystemFileSystem().Replace(file, toolbox, "Path.incl.~1.tmp", "Path.incl");
  ASSERT_FALSE(replaced) << replaced.Message();
  ASSERT_FALSE(file.Close());

  using Names = std::vector<std::string>;
  EXPECT_EQ(testing::DirectoryEntries(work / "first\\toolbox"),
            (Names{"Path.incl", "halvex-setup.lock"}));
  EXPECT_EQ(testing::ReadFileBytes(work / "first\\toolbox\\Path.incl"), "new\r\n");
  EXPECT_TRUE(testing::DirectoryEntries(work / "second\\toolbox").empty());
}

}  // namespace
}  // namespace halvex

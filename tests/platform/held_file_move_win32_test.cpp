// The move of a written file over its target: through the handle its
// writer holds where that handle may delete the file (and then only so:
// the handle shares deletion with nobody), else by name; and never where
// someone holds the target against it. (Windows refuses the
// rename by a handle without the right to delete; Wine does not check it,
// so that refusal is no row here, only the move by name behind it.)
#include "platform/win32/held_file_move_win32.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "tests/support/test_files.h"
#include "platform/win32/utf16_win32.h"

namespace halvex {
namespace {

using testing::DirectoryEntries;
using testing::ReadFileBytes;
using testing::ScratchDirectory;
using testing::WriteFileBytes;

TEST(HeldFileMove, MovesTheHeldFileWhereItsHandleOrItsNameMay) {
  enum class Through { RenameHeld, MoveOver };
  const struct {
    const char* what;
    DWORD access;     // of the writer's handle, shared for deletion only without DELETE
    HeldMove how;     // for MoveOver
    bool targetHeld;  // someone holds the target without sharing deletion
    Through through;
    bool moved;
  } rows[] = {
      {"renamed by a handle that may delete", GENERIC_WRITE | DELETE, HeldMove::HandleOnly, false,
       Through::RenameHeld, true},
      {"not renamed over a held target", GENERIC_WRITE | DELETE, HeldMove::HandleOnly, true,
       Through::RenameHeld, false},
      {"moved by its handle", GENERIC_WRITE | DELETE, HeldMove::HandleOnly, false,
       Through::MoveOver, true},
      {"moved by name where the handle may not", GENERIC_WRITE, HeldMove::HandleThenName, false,
       Through::MoveOver, true},
      {"moved by name where there is no handle", GENERIC_WRITE, HeldMove::ByNameOnly, false,
       Through::MoveOver, true},
      {"not moved over a held target by the handle", GENERIC_WRITE | DELETE,
       HeldMove::HandleOnly, true, Through::MoveOver, false},
      {"not moved over a held target either way", GENERIC_WRITE, HeldMove::HandleThenName, true,
       Through::MoveOver, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    ScratchDirectory directory;
    const std::string target = directory / "Path.incl";
    const std::string temporary = directory / "Path.incl.~0000ABCD.tmp";
    WriteFileBytes(target, "old");
    const std::wstring from = ToUtf16(temporary);
    const std::wstring to = ToUtf16(target);
    const DWORD sharing =
        (row.access & DELETE) ? FILE_SHARE_READ : FILE_SHARE_READ | FILE_SHARE_DELETE;
    const HANDLE held = CreateFileW(from.c_str(), row.access, sharing, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(held, "new", 3, &written, nullptr));
    const HANDLE holder =
        row.targetHeld ? CreateFileW(to.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)
                       : INVALID_HANDLE_VALUE;
    ASSERT_EQ(holder != INVALID_HANDLE_VALUE, row.targetHeld);

    const bool moved = row.through == Through::RenameHeld
                           ? RenameHeld(held, to)
                           : MoveOver(row.how, held, from, to);
    CloseHandle(held);
    if (holder != INVALID_HANDLE_VALUE) CloseHandle(holder);

    EXPECT_EQ(moved, row.moved);
    EXPECT_EQ(ReadFileBytes(target), row.moved ? "new" : "old");
    const std::vector<std::string> left =
        row.moved ? std::vector<std::string>{"Path.incl"}
                  : std::vector<std::string>{"Path.incl", "Path.incl.~0000ABCD.tmp"};
    EXPECT_EQ(DirectoryEntries(directory.Path()), left);
  }
}

// A target name longer than the room on the stack: the rename's request
// is made on the heap, and the handle still moves the file over the target.
TEST(HeldFileMove, RenamesTheHeldFileOverATargetBeyondTheStackRoom) {
  ScratchDirectory directory;
  std::wstring deep = L"\\\\?\\" + ToUtf16(directory.Path());
  std::vector<std::wstring> made;
  while (deep.size() < 2 * MAX_PATH + 40) {
    deep += L"\\" + std::wstring(200, L'd');
    ASSERT_TRUE(CreateDirectoryW(deep.c_str(), nullptr)) << GetLastError();
    made.push_back(deep);
  }
  const std::wstring to = deep + L"\\Path.incl";
  const std::wstring from = deep + L"\\Path.incl.~0000ABCD.tmp";
  const auto write = [](const std::wstring& name, const char* bytes, DWORD access) {
    const HANDLE file = CreateFileW(name.c_str(), access, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    if (file != INVALID_HANDLE_VALUE) WriteFile(file, bytes, 3, &written, nullptr);
    return file;
  };
  CloseHandle(write(to, "old", GENERIC_WRITE));
  const HANDLE held = write(from, "new", GENERIC_WRITE | DELETE);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);

  const bool moved = RenameHeld(held, to);
  CloseHandle(held);

  EXPECT_TRUE(moved) << GetLastError();
  char bytes[8] = {};
  DWORD read = 0;
  const HANDLE target = CreateFileW(to.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(target, INVALID_HANDLE_VALUE);
  ReadFile(target, bytes, sizeof bytes, &read, nullptr);
  CloseHandle(target);
  EXPECT_EQ(std::string(bytes, read), "new");
  EXPECT_EQ(GetFileAttributesW(from.c_str()), INVALID_FILE_ATTRIBUTES);
  DeleteFileW(to.c_str());
  DeleteFileW(from.c_str());
  for (auto name = made.rbegin(); name != made.rend(); ++name) RemoveDirectoryW(name->c_str());
}

}  // namespace
}  // namespace halvex

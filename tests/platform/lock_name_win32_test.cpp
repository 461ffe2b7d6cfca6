// What the lock does with what the system shows of its file's name: when
// it waits, takes the file, refuses it as something else, or fails. A
// deletion that waits for someone else's handle, and another user's file
// that Wine denies, show only on a real Windows or as another user, so the
// decisions are tried here row by row.
#include <gtest/gtest.h>

#include <string>

#include "platform/win32/lock_name_win32.h"

namespace halvex {
namespace {

NameSeen Attributes(DWORD attributes) {
  NameSeen seen;
  seen.attributes = attributes;
  return seen;
}

NameSeen Unreadable(DWORD error, bool listed, DWORD listedAttributes = FILE_ATTRIBUTE_ARCHIVE) {
  NameSeen seen;
  seen.attributesError = error;
  seen.listed = listed;
  seen.listedAttributes = listedAttributes;
  return seen;
}

// What has the name, as the decision names it (the words a message gives
// it are the message's tests' business).
std::string Words(LockObstacle obstacle) {
  switch (obstacle) {
    case LockObstacle::SymbolicLink: return "SymbolicLink";
    case LockObstacle::Link: return "Link";
    case LockObstacle::Directory: return "Directory";
    case LockObstacle::SpecialFile: return "SpecialFile";
    case LockObstacle::ReadOnlyFile: return "ReadOnlyFile";
    case LockObstacle::FileNotEmpty: return "FileNotEmpty";
    case LockObstacle::NotWritable: return "NotWritable";
    case LockObstacle::None: break;
  }
  return "None";
}

std::string Shown(const LockDecision& decision) {
  switch (decision.step) {
    case LockStep::Open: return "open";
    case LockStep::Held: return "held";
    case LockStep::Again: return "again";
    case LockStep::InTheWay: return "in the way: " + Words(decision.obstacle);
    case LockStep::Failed: return "failed: " + std::to_string(decision.error);
  }
  return "?";
}

TEST(LockName, BeforeItIsOpened) {
  const struct {
    const char* what;
    DWORD createError;
    NameSeen name;
    ULONGLONG size;
    std::string expected;
  } rows[] = {
      {"held by another run", ERROR_SHARING_VIOLATION, {}, 0, "held"},
      {"an empty leftover", ERROR_FILE_EXISTS, Attributes(FILE_ATTRIBUTE_ARCHIVE), 0, "open"},
      {"an empty leftover, as some redirectors answer", ERROR_ALREADY_EXISTS,
       Attributes(FILE_ATTRIBUTE_NORMAL), 0, "open"},
      {"a file with content", ERROR_FILE_EXISTS, Attributes(FILE_ATTRIBUTE_ARCHIVE), 5,
       "in the way: FileNotEmpty"},
      {"a directory", ERROR_ACCESS_DENIED, Attributes(FILE_ATTRIBUTE_DIRECTORY), 0,
       "in the way: Directory"},
      {"a read-only file", ERROR_FILE_EXISTS, Attributes(FILE_ATTRIBUTE_READONLY), 0,
       "in the way: ReadOnlyFile"},
      {"a link", ERROR_FILE_EXISTS, Attributes(FILE_ATTRIBUTE_REPARSE_POINT), 0,
       "in the way: Link"},
      {"a device", ERROR_FILE_EXISTS, Attributes(FILE_ATTRIBUTE_DEVICE), 0,
       "in the way: SpecialFile"},
      {"deletion waits for another handle: listed, nothing else", ERROR_ACCESS_DENIED,
       Unreadable(ERROR_ACCESS_DENIED, true), 0, "held"},
      {"deletion waits, and the name answered exists", ERROR_FILE_EXISTS,
       Unreadable(ERROR_ACCESS_DENIED, true), 0, "held"},
      {"a directory whose attributes are denied", ERROR_ACCESS_DENIED,
       Unreadable(ERROR_ACCESS_DENIED, true, FILE_ATTRIBUTE_DIRECTORY), 0, "in the way: Directory"},
      {"denied and not listed: the directory may not be read", ERROR_ACCESS_DENIED,
       Unreadable(ERROR_ACCESS_DENIED, false), 0, "failed: 5"},
      {"a FIFO or a device under Wine: listed, attributes an invalid parameter", ERROR_FILE_EXISTS,
       Unreadable(ERROR_INVALID_PARAMETER, true), 0, "in the way: SpecialFile"},
      {"an invalid parameter, not listed", ERROR_FILE_EXISTS,
       Unreadable(ERROR_INVALID_PARAMETER, false), 0, "failed: 87"},
      {"gone since it answered exists", ERROR_FILE_EXISTS, Unreadable(ERROR_FILE_NOT_FOUND, false),
       0, "again"},
      {"a directory where no file may be made", ERROR_ACCESS_DENIED,
       Unreadable(ERROR_FILE_NOT_FOUND, false), 0, "failed: 5"},
      {"the toolbox directory is missing", ERROR_PATH_NOT_FOUND, {}, 0, "failed: 3"},
      {"a name the volume does not take", ERROR_INVALID_NAME, {}, 0, "failed: 123"},
      {"a full disk", ERROR_DISK_FULL, {}, 0, "failed: 112"},
      {"the directory went after the name answered", ERROR_FILE_EXISTS,
       Unreadable(ERROR_PATH_NOT_FOUND, false), 0, "failed: 3"},
  };
  for (const auto& row : rows) {
    LockNameSeen seen;
    seen.createError = row.createError;
    seen.name = row.name;
    seen.size = row.size;
    EXPECT_EQ(Shown(DecideLockName(seen)), row.expected) << row.what;
  }
}

TEST(LockName, AfterOpeningItFailed) {
  const struct {
    const char* what;
    DWORD openError;
    NameSeen afterwards;
    std::string expected;
  } rows[] = {
      {"another run took it first", ERROR_SHARING_VIOLATION, {}, "held"},
      {"its holder let go and it went", ERROR_FILE_NOT_FOUND, {}, "again"},
      {"its deletion now waits for another handle", ERROR_ACCESS_DENIED,
       Unreadable(ERROR_ACCESS_DENIED, true), "held"},
      {"gone since the denial", ERROR_ACCESS_DENIED, Unreadable(ERROR_FILE_NOT_FOUND, false),
       "held"},
      {"another user's file that this one may not read", ERROR_ACCESS_DENIED,
       Attributes(FILE_ATTRIBUTE_ARCHIVE), "failed: 5"},
      {"made read-only meanwhile", ERROR_ACCESS_DENIED, Attributes(FILE_ATTRIBUTE_READONLY),
       "failed: 5"},
      {"a special file Wine cannot open", ERROR_INVALID_PARAMETER, {}, "failed: 87"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(Shown(DecideLockOpen(row.openError, row.afterwards)), row.expected) << row.what;
  }
}

}  // namespace
}  // namespace halvex

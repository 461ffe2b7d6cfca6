// What the replacement does with each documented answer of the calls that
// keep the old file's streams, attributes and access control list, and of
// the move; and how it weighs an inherited list against the old one.
// Most of these answers come only from a real Windows (FAT32 and network
// drives, a share without the right to change permissions), so each call's
// decision is tried here row by row.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <initializer_list>
#include <vector>

// After windows.h (through the headers below), which it needs.
#include <sddl.h>

#include "access_list_win32.h"
#include "replacement_decisions_win32.h"

namespace halvex {
namespace {

template <typename Decision>
struct Row {
  DWORD error;
  Decision expected;
  const char* why;
};

TEST(ReplacementDecisions, FindFirstStream) {
  const Row<StreamSearch> rows[] = {
      {ERROR_HANDLE_EOF, StreamSearch::NoneLeft, "no streams (documented)"},
      {ERROR_INVALID_PARAMETER, StreamSearch::NoneLeft,
       "a file system without streams: FAT32, exFAT, network drives (documented)"},
      {ERROR_ACCESS_DENIED, StreamSearch::NoneLeft, "may not be listed"},
      {ERROR_FILE_NOT_FOUND, StreamSearch::NoneLeft, "gone meanwhile"},
      {ERROR_PATH_NOT_FOUND, StreamSearch::NoneLeft, "directory gone meanwhile"},
      {ERROR_NOT_SUPPORTED, StreamSearch::NoneLeft, "a redirector without it"},
      {ERROR_INVALID_FUNCTION, StreamSearch::NoneLeft, "a file system without it"},
      {ERROR_CALL_NOT_IMPLEMENTED, StreamSearch::NoneLeft, "a system without it"},
      {ERROR_NOT_ENOUGH_MEMORY, StreamSearch::Fail, "the run's own trouble"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(FirstStreamAfter(row.error), row.expected) << row.error << ": " << row.why;
  }
}

TEST(ReplacementDecisions, FindNextStream) {
  const Row<StreamSearch> rows[] = {
      {ERROR_HANDLE_EOF, StreamSearch::NoneLeft, "no more streams (documented)"},
      {ERROR_INVALID_HANDLE, StreamSearch::Fail, "not all streams seen"},
      {ERROR_NOT_ENOUGH_MEMORY, StreamSearch::Fail, "not all streams seen"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(NextStreamAfter(row.error), row.expected) << row.error << ": " << row.why;
  }
}

TEST(ReplacementDecisions, OpeningAStream) {
  const Row<StreamCopy> rows[] = {
      {ERROR_FILE_NOT_FOUND, StreamCopy::Skip, "the stream went meanwhile"},
      {ERROR_ACCESS_DENIED, StreamCopy::Skip, "it may not be read"},
      {ERROR_SHARING_VIOLATION, StreamCopy::Skip, "someone holds it alone"},
      {ERROR_INVALID_PARAMETER, StreamCopy::Skip, "no streams on the new file's volume"},
      {ERROR_INVALID_NAME, StreamCopy::Skip, "its name is not taken there"},
      {ERROR_NOT_SUPPORTED, StreamCopy::Skip, "a redirector without streams"},
      {ERROR_DISK_FULL, StreamCopy::Fail, "no room: a plain replace fails too"},
      {ERROR_NOT_ENOUGH_MEMORY, StreamCopy::Fail, "the run's own trouble"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(StreamOpenAfter(row.error), row.expected) << row.error << ": " << row.why;
  }
}

TEST(ReplacementDecisions, ReadingAnAccessControlList) {
  const Row<ListRead> rows[] = {
      {ERROR_INSUFFICIENT_BUFFER, ListRead::Grow, "the size needed is given (documented)"},
      {ERROR_ACCESS_DENIED, ListRead::Unreadable,
       "no READ_CONTROL and not the owner (documented); a write-only file under Wine"},
      {ERROR_PRIVILEGE_NOT_HELD, ListRead::Unreadable, "a privilege asked for and not held"},
      {ERROR_FILE_NOT_FOUND, ListRead::Unreadable, "gone meanwhile: the move decides"},
      {ERROR_NOT_SUPPORTED, ListRead::NoLists, "a volume that keeps none"},
      {ERROR_INVALID_FUNCTION, ListRead::NoLists, "a file system that keeps none"},
      {ERROR_CALL_NOT_IMPLEMENTED, ListRead::NoLists, "a system that keeps none"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(ListReadAfter(row.error), row.expected) << row.error << ": " << row.why;
  }
}

TEST(ReplacementDecisions, SettingTheOldListOnTheNewFile) {
  const Row<ListWrite> rows[] = {
      {ERROR_ACCESS_DENIED, ListWrite::NotSet,
       "no WRITE_DAC and not the owner (documented): a share with Change, OWNER RIGHTS, a NAS"},
      {ERROR_PRIVILEGE_NOT_HELD, ListWrite::NotSet, "a privilege the list would need"},
      {ERROR_NOT_SUPPORTED, ListWrite::NotSet, "a volume that keeps no lists"},
      {ERROR_INVALID_FUNCTION, ListWrite::NotSet, "a file system that keeps no lists"},
      {ERROR_INVALID_PARAMETER, ListWrite::NotSet, "a list the volume does not take"},
      {ERROR_WRITE_PROTECT, ListWrite::NotSet, "a volume that takes no changes"},
      {ERROR_NOT_ENOUGH_MEMORY, ListWrite::Fail, "the run's own trouble"},
      {ERROR_OUTOFMEMORY, ListWrite::Fail, "the run's own trouble"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(ListWriteAfter(row.error), row.expected) << row.error << ": " << row.why;
  }
}

TEST(ReplacementDecisions, SettingTheOldAttributesOnTheNewFile) {
  const Row<AttributesWrite> rows[] = {
      {ERROR_ACCESS_DENIED, AttributesWrite::Leave, "no right to write attributes"},
      {ERROR_INVALID_PARAMETER, AttributesWrite::Leave, "an attribute this volume lacks"},
      {ERROR_NOT_SUPPORTED, AttributesWrite::Leave, "a redirector without them"},
      {ERROR_INVALID_FUNCTION, AttributesWrite::Leave, "a file system without them"},
      {ERROR_FILE_NOT_FOUND, AttributesWrite::Fail, "the new file is gone"},
      {ERROR_DISK_FULL, AttributesWrite::Fail, "no room"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(AttributesWriteAfter(row.error), row.expected) << row.error << ": " << row.why;
  }
}

TEST(ReplacementDecisions, TheMoveOverTheOldFile) {
  NameSeen plain;
  plain.attributes = FILE_ATTRIBUTE_ARCHIVE;
  NameSeen readOnly;
  readOnly.attributes = FILE_ATTRIBUTE_READONLY;
  NameSeen directory;
  directory.attributes = FILE_ATTRIBUTE_DIRECTORY;
  NameSeen deletePending;
  deletePending.attributesError = ERROR_ACCESS_DENIED;
  deletePending.listed = true;
  deletePending.listedAttributes = FILE_ATTRIBUTE_ARCHIVE;
  NameSeen gone;
  gone.attributesError = ERROR_FILE_NOT_FOUND;
  const struct {
    DWORD error;
    const NameSeen* target;
    Move expected;
    const char* why;
  } rows[] = {
      {ERROR_SHARING_VIOLATION, &plain, Move::Retry, "held for a moment"},
      {ERROR_LOCK_VIOLATION, &plain, Move::Retry, "part of it locked for a moment"},
      {ERROR_ACCESS_DENIED, &plain, Move::Retry, "open elsewhere: a scanner, an indexer"},
      {ERROR_ACCESS_DENIED, &deletePending, Move::Retry, "its deletion waits for a handle"},
      {ERROR_ACCESS_DENIED, &gone, Move::Retry, "gone meanwhile: the next try decides"},
      {ERROR_ACCESS_DENIED, &readOnly, Move::Fail, "read-only (documented)"},
      {ERROR_ACCESS_DENIED, &directory, Move::Fail, "a directory (documented)"},
      {ERROR_NOT_SAME_DEVICE, &plain, Move::Fail, "another volume, without copy allowed"},
      {ERROR_ALREADY_EXISTS, &plain, Move::Fail, "not replaced"},
      {ERROR_FILE_NOT_FOUND, &plain, Move::Fail, "the new file is gone"},
      {ERROR_PATH_NOT_FOUND, &plain, Move::Fail, "the directory is gone"},
      {ERROR_DISK_FULL, &plain, Move::Fail, "no room"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(MoveAfter(row.error, *row.target), row.expected) << row.error << ": " << row.why;
  }
}

// SIDs from their text, kept for the whole test program.
const SID* Sid(const wchar_t* text) {
  static std::vector<std::vector<BYTE>> kept;
  PSID sid = nullptr;
  EXPECT_TRUE(ConvertStringSidToSidW(text, &sid)) << "bad SID in the test";
  kept.emplace_back(static_cast<BYTE*>(sid), static_cast<BYTE*>(sid) + GetLengthSid(sid));
  LocalFree(sid);
  return reinterpret_cast<const SID*>(kept.back().data());
}

const SID* const Everyone = Sid(L"S-1-1-0");
const SID* const Users = Sid(L"S-1-5-32-545");
const SID* const Me = Sid(L"S-1-5-21-1-2-3-1001");
const SID* const Colleague = Sid(L"S-1-5-21-1-2-3-1002");
// A group the colleague may be in: who is, no list says.
const SID* const Staff = Sid(L"S-1-5-21-1-2-3-2001");
constexpr std::uint32_t Read = FILE_GENERIC_READ;
constexpr std::uint32_t Write = FILE_GENERIC_WRITE;
constexpr std::uint32_t All = FILE_ALL_ACCESS;

AccessEntry Allow(const SID* who, std::uint32_t rights) { return {true, who, rights}; }
AccessEntry Deny(const SID* who, std::uint32_t rights) { return {false, who, rights}; }

AccessList List(std::initializer_list<AccessEntry> entries) {
  AccessList list;
  for (const AccessEntry& entry : entries) list.Add(entry);
  return list;
}

TEST(ReplacementDecisions, WhetherTheInheritedListGivesMoreAccess) {
  AccessList none;
  none.everyoneMayDoAll = true;
  AccessList unknownAllow = List({Allow(Me, All)});
  unknownAllow.unknownAllows = true;
  AccessList unknownDeny = List({Allow(Me, All)});
  unknownDeny.unknownDenies = true;
  AccessList longOld = List({Allow(Me, All)});
  for (std::size_t i = 0; i < AccessList::MostEntries; ++i) longOld.Add(Deny(Colleague, Write));
  const struct {
    const char* what;
    AccessList inherited;
    AccessList old;
    bool more;
  } rows[] = {
      {"the same list", List({Allow(Me, All), Allow(Users, Read)}),
       List({Allow(Me, All), Allow(Users, Read)}), false},
      {"users may read what only its owner could", List({Allow(Me, All), Allow(Users, Read)}),
       List({Allow(Me, All)}), true},
      {"everyone may write what all could read", List({Allow(Everyone, Read | Write)}),
       List({Allow(Everyone, Read)}), true},
      {"fewer may read", List({Allow(Me, All)}), List({Allow(Me, All), Allow(Users, Read)}), false},
      {"a colleague denied writing before", List({Allow(Users, Read | Write)}),
       List({Deny(Colleague, Write), Allow(Users, Read | Write)}), true},
      {"a deny after the allow denies nothing", List({Allow(Users, Read | Write)}),
       List({Allow(Users, Read | Write), Deny(Colleague, Write)}), false},
      {"the same rights, in other entries", List({Allow(Everyone, Read), Allow(Me, All)}),
       List({Allow(Me, All), Allow(Everyone, Read)}), false},
      {"generic rights already spelled out alike", List({Allow(Me, FileRights(GENERIC_ALL))}),
       List({Allow(Me, All)}), false},
      {"no list at all, where the old one had one", none, List({Allow(Me, All)}), true},
      {"a list, where the old file had none", List({Allow(Everyone, All)}), none, false},
      {"an empty old list", List({Allow(Me, Read)}), List({}), true},
      {"an allow that cannot be weighed", unknownAllow, List({Allow(Me, All)}), true},
      {"a deny in the old list that cannot be weighed", List({Allow(Me, All)}), unknownDeny, true},
      {"a colleague denied, in a group allowed in both", List({Allow(Staff, Write)}),
       List({Deny(Colleague, Write), Allow(Staff, Write)}), true},
      {"that deny kept before the allow", List({Deny(Colleague, Write), Allow(Staff, Write)}),
       List({Deny(Colleague, Write), Allow(Staff, Write)}), false},
      {"that deny kept, but after the allow", List({Allow(Staff, Write), Deny(Colleague, Write)}),
       List({Deny(Colleague, Write), Allow(Staff, Write)}), true},
      {"that deny kept for less", List({Deny(Colleague, FILE_APPEND_DATA), Allow(Staff, Write)}),
       List({Deny(Colleague, Write), Allow(Staff, Write)}), true},
      {"that deny kept after the same allows as before",
       List({Allow(Me, All), Deny(Colleague, Write), Allow(Staff, Write)}),
       List({Allow(Me, All), Deny(Colleague, Write), Allow(Staff, Write), Allow(Users, Read)}),
       false},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(GivesMoreAccess(row.inherited, row.old), row.more) << row.what;
  }
}

TEST(ReplacementDecisions, GenericRightsAreAFilesOwn) {
  const struct {
    std::uint32_t mask;
    std::uint32_t rights;
  } rows[] = {
      {GENERIC_READ, FILE_GENERIC_READ},
      {GENERIC_WRITE, FILE_GENERIC_WRITE},
      {GENERIC_EXECUTE, FILE_GENERIC_EXECUTE},
      {GENERIC_ALL, FILE_ALL_ACCESS},
      {FILE_READ_DATA | ACCESS_SYSTEM_SECURITY, FILE_READ_DATA},
  };
  for (const auto& row : rows) EXPECT_EQ(FileRights(row.mask), row.rights) << row.mask;
}

}  // namespace
}  // namespace halvex

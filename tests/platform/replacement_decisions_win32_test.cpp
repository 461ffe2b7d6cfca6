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

#include "platform/win32/access_list_win32.h"
#include "platform/win32/replacement_decisions_win32.h"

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
  constexpr DWORD Opened = ERROR_SUCCESS;
  const struct {
    DWORD error;
    const NameSeen* target;
    DWORD deleteOpen;  // what opening the target for deletion, sharing all, answered
    Move expected;
    const char* why;
  } rows[] = {
      {ERROR_SHARING_VIOLATION, &plain, Opened, Move::Retry, "held for a moment"},
      {ERROR_LOCK_VIOLATION, &plain, Opened, Move::Retry, "part of it locked for a moment"},
      {ERROR_ACCESS_DENIED, &plain, ERROR_SHARING_VIOLATION, Move::Retry,
       "open elsewhere without sharing deletion: a scanner, an indexer"},
      {ERROR_ACCESS_DENIED, &plain, Opened, Move::Retry,
       "its holder has just let go, or the directory's denial: the short wait decides"},
      {ERROR_ACCESS_DENIED, &plain, ERROR_ACCESS_DENIED, Move::Fail,
       "its list does not let this user delete it: lasting, no wait (documented codes)"},
      {ERROR_ACCESS_DENIED, &deletePending, ERROR_ACCESS_DENIED, Move::Retry,
       "its deletion waits for a handle, which also denies opening it"},
      {ERROR_ACCESS_DENIED, &gone, ERROR_FILE_NOT_FOUND, Move::Retry,
       "gone meanwhile: the next try decides"},
      {ERROR_ACCESS_DENIED, &readOnly, Opened, Move::Fail, "read-only (documented)"},
      {ERROR_ACCESS_DENIED, &directory, Opened, Move::Fail, "a directory (documented)"},
      {ERROR_NOT_SAME_DEVICE, &plain, Opened, Move::Fail, "another volume, without copy allowed"},
      {ERROR_ALREADY_EXISTS, &plain, Opened, Move::Fail, "not replaced"},
      {ERROR_FILE_NOT_FOUND, &plain, Opened, Move::Fail, "the new file is gone"},
      {ERROR_PATH_NOT_FOUND, &plain, Opened, Move::Fail, "the directory is gone"},
      {ERROR_DISK_FULL, &plain, Opened, Move::Fail, "no room"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(MoveAfter(row.error, *row.target, row.deleteOpen), row.expected)
        << row.error << ": " << row.why;
  }
}

TEST(ReplacementDecisions, MakingTheTemporaryFile) {
  const Row<NewFileCreate> rows[] = {
      {ERROR_ACCESS_DENIED, NewFileCreate::AskForLess,
       "the right to delete it or to change its list refused (an OWNER RIGHTS entry, a share "
       "with Change), or a directory that takes no file: each ask in turn"},
      {ERROR_FILE_EXISTS, NewFileCreate::NameTaken, "CREATE_NEW of a name that exists (documented)"},
      {ERROR_ALREADY_EXISTS, NewFileCreate::NameTaken, "as some redirectors answer"},
      {ERROR_SHARING_VIOLATION, NewFileCreate::Fail, "not asking for less: a holder"},
      {ERROR_PATH_NOT_FOUND, NewFileCreate::Fail, "the directory is gone"},
      {ERROR_DISK_FULL, NewFileCreate::Fail, "no room"},
      {ERROR_INVALID_NAME, NewFileCreate::Fail, "a name the volume does not take"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(CreateNewAfter(row.error), row.expected) << row.error << ": " << row.why;
  }
}

TEST(ReplacementDecisions, WhetherAStreamOpenedByNameIsTheHeldFiles) {
  BY_HANDLE_FILE_INFORMATION held{};
  held.dwVolumeSerialNumber = 0x1234;
  held.nFileIndexHigh = 7;
  held.nFileIndexLow = 42;
  held.dwFileAttributes = FILE_ATTRIBUTE_ARCHIVE;
  const struct {
    const char* what;
    DWORD volume, indexHigh, indexLow, attributes;
    StreamHolder expected;
  } rows[] = {
      {"the held file's stream", 0x1234, 7, 42, FILE_ATTRIBUTE_ARCHIVE, StreamHolder::HeldFile},
      {"the same file, whatever its attributes say", 0x1234, 7, 42, FILE_ATTRIBUTE_HIDDEN,
       StreamHolder::HeldFile},
      {"another file at the name", 0x1234, 7, 43, FILE_ATTRIBUTE_ARCHIVE, StreamHolder::Other},
      {"another file, high half of the index", 0x1234, 8, 42, FILE_ATTRIBUTE_ARCHIVE,
       StreamHolder::Other},
      {"the same index on another volume", 0x4321, 7, 42, FILE_ATTRIBUTE_ARCHIVE,
       StreamHolder::Other},
  };
  for (const auto& row : rows) {
    BY_HANDLE_FILE_INFORMATION stream{};
    stream.dwVolumeSerialNumber = row.volume;
    stream.nFileIndexHigh = row.indexHigh;
    stream.nFileIndexLow = row.indexLow;
    stream.dwFileAttributes = row.attributes;
    EXPECT_EQ(StreamHolderOf(held, stream), row.expected) << row.what;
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
// In Everyone, but neither in Users nor in Authenticated Users.
const SID* const AnonymousLogon = Sid(L"S-1-5-7");
const SID* const Guests = Sid(L"S-1-5-32-546");
constexpr std::uint32_t Read = FILE_GENERIC_READ;
constexpr std::uint32_t Write = FILE_GENERIC_WRITE;
constexpr std::uint32_t All = FILE_ALL_ACCESS;
constexpr std::uint32_t Modify = FILE_GENERIC_READ | FILE_GENERIC_WRITE | FILE_GENERIC_EXECUTE | DELETE;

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

// The user who runs the installer is named by the new file's inherited
// list as its creator (CREATOR OWNER): what only that user gains is no
// one else's. And a trustee outside Users gains what the old list gave
// only to Users.
TEST(ReplacementDecisions, WhoGainsByTheInheritedList) {
  const struct {
    const char* what;
    AccessList inherited;
    AccessList old;
    const SID* runner;
    bool more;
  } rows[] = {
      {"another's full control becoming the runner's (a share with Change, CREATOR OWNER)",
       List({Allow(Me, All)}), List({Allow(Colleague, All)}), Me, false},
      {"the same, with the runner unknown", List({Allow(Me, All)}), List({Allow(Colleague, All)}),
       nullptr, true},
      {"the same, for a colleague who is not the runner", List({Allow(Me, All)}),
       List({Allow(Colleague, All)}), Colleague, true},
      {"the runner and a colleague gain", List({Allow(Me, All), Allow(Colleague, All)}),
       List({Allow(Colleague, Read)}), Me, true},
      {"only the runner was denied before", List({Allow(Users, Modify)}),
       List({Deny(Me, Write), Allow(Users, Modify)}), Me, false},
      {"a colleague was denied before", List({Allow(Users, Modify)}),
       List({Deny(Colleague, Write), Allow(Users, Modify)}), Me, true},
      {"ANONYMOUS LOGON may modify what Users could", List({Allow(AnonymousLogon, Modify)}),
       List({Allow(Users, Modify)}), Me, true},
      {"Guests may modify what Users could", List({Allow(Guests, Modify)}),
       List({Allow(Users, Modify)}), Me, true},
      {"Guests inherit what Guests had", List({Allow(Guests, Read), Allow(Users, Modify)}),
       List({Allow(Users, Modify), Allow(Guests, Read)}), Me, false},
      {"Users inherit what Users had, the runner more", List({Allow(Me, All), Allow(Users, Modify)}),
       List({Allow(Users, Modify)}), Me, false},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(GivesMoreAccess(row.inherited, row.old, row.runner), row.more) << row.what;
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

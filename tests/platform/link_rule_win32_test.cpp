// Which reparse points at a file's name writing goes through, decided
// from what the system says of them: every case, since Wine shows no link
// as a reparse point.
#include "link_rule_win32.h"

#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which it needs.
#include <sddl.h>

#include <string>

namespace halvex {
namespace {

TEST(JudgeReparsePoint, FollowsOnlyTheUsersOwnLinksAndOnlyToAFileOrToNothing) {
  constexpr DWORD Symlink = IO_REPARSE_TAG_SYMLINK;
  const struct {
    const char* what;
    SeenReparsePoint seen;
    LinkVerdict verdict;
  } cases[] = {
      {"the user's link to a file",
       {Symlink, true, true, FILE_ATTRIBUTE_ARCHIVE, FILE_TYPE_DISK},
       LinkVerdict::Follow},
      {"the user's link to nothing",
       {Symlink, true, false, 0, FILE_TYPE_UNKNOWN},
       LinkVerdict::Follow},
      {"another's link to a file",
       {Symlink, false, true, FILE_ATTRIBUTE_NORMAL, FILE_TYPE_DISK},
       LinkVerdict::OtherOwner},
      {"another's link to nothing",
       {Symlink, false, false, 0, FILE_TYPE_UNKNOWN},
       LinkVerdict::OtherOwner},
      {"another's link to a directory",
       {Symlink, false, true, FILE_ATTRIBUTE_DIRECTORY, FILE_TYPE_DISK},
       LinkVerdict::OtherOwner},
      {"the user's link to a directory",
       {Symlink, true, true, FILE_ATTRIBUTE_DIRECTORY, FILE_TYPE_DISK},
       LinkVerdict::LeadsToDirectory},
      {"the user's junction",
       {IO_REPARSE_TAG_MOUNT_POINT, true, true, FILE_ATTRIBUTE_DIRECTORY, FILE_TYPE_DISK},
       LinkVerdict::LeadsToDirectory},
      {"the user's link to a device",
       {Symlink, true, true, 0, FILE_TYPE_CHAR},
       LinkVerdict::LeadsToSpecialFile},
      {"the user's link to a pipe",
       {Symlink, true, true, 0, FILE_TYPE_PIPE},
       LinkVerdict::LeadsToSpecialFile},
      {"a deduplicated file of another's",
       {IO_REPARSE_TAG_DEDUP, false, true, 0, FILE_TYPE_DISK},
       LinkVerdict::NotALink},
      {"a cloud placeholder",
       {IO_REPARSE_TAG_CLOUD, true, true, 0, FILE_TYPE_DISK},
       LinkVerdict::NotALink},
      {"a compressed system file",
       {0x80000017 /* IO_REPARSE_TAG_WOF */, false, true, 0, FILE_TYPE_DISK},
       LinkVerdict::NotALink},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(JudgeReparsePoint(c.seen), c.verdict) << c.what;
  }
}

// A SID from its string form, freed when it goes.
class Sid {
 public:
  explicit Sid(const wchar_t* text) { ConvertStringSidToSidW(text, &sid_); }
  ~Sid() { LocalFree(sid_); }
  Sid(const Sid&) = delete;
  Sid& operator=(const Sid&) = delete;
  PSID Get() const { return sid_; }

 private:
  PSID sid_ = nullptr;
};

// Whose links are the user's to follow: as POSIX trusts root, Windows
// trusts the administrators and the system, and nobody else.
TEST(IsTrustedLinkOwner, TheUserTheAdministratorsAndTheSystem) {
  const Sid user(L"S-1-5-21-1004336348-1177238915-682003330-1001");
  const struct {
    const wchar_t* owner;
    bool trusted;
    const char* what;
  } rows[] = {
      {L"S-1-5-21-1004336348-1177238915-682003330-1001", true, "the user"},
      {L"S-1-5-32-544", true, "the Administrators group (an elevated prompt's)"},
      {L"S-1-5-18", true, "the system"},
      {L"S-1-5-21-1004336348-1177238915-682003330-1002", false, "another user"},
      {L"S-1-5-21-9-9-9-1001", false, "a user of that number on another machine"},
      {L"S-1-5-32-545", false, "the Users group"},
      {L"S-1-1-0", false, "Everyone"},
      {L"S-1-5-11", false, "Authenticated Users"},
      {L"S-1-5-19", false, "the local service account"},
      {L"S-1-3-0", false, "Creator Owner"},
  };
  ASSERT_NE(user.Get(), nullptr);
  for (const auto& row : rows) {
    const Sid owner(row.owner);
    ASSERT_NE(owner.Get(), nullptr) << row.what;
    EXPECT_EQ(IsTrustedLinkOwner(owner.Get(), user.Get()), row.trusted) << row.what;
  }
}

}  // namespace
}  // namespace halvex

// Which reparse points at a file's name writing goes through, decided
// from what the system says of them: every case, since Wine shows no link
// as a reparse point.
#include "platform/win32/link_rule_win32.h"

#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which it needs.
#include <sddl.h>

#include <string>
#include <vector>

namespace halvex {
namespace {

// Checks the rules that decide whether a reparse point or link is gone through, using made-up
// facts, so that no link, owner or access list has to exist on the machine. One test judges a
// reparse point from its tag, its owner and what it leads to; another compares owners as real SIDs
// built from text. The last joins two steps: the access list is first reduced to whether others
// may change the link, and that answer is then weighed with the kind of owner. Each test walks a
// table and names the failing row by its text.
TEST(JudgeReparsePoint, FollowsOnlyTheUsersOwnLinksAndOnlyToAFileOrToNothing) {
  constexpr DWORD Symlink = IO_REPARSE_TAG_SYMLINK;
  const struct {
    const char* what;
    // In order: the reparse tag, whether the owner is one whose links are followed, whether the
    // target was there, then the target's attributes and file type. A sixth value, true in the
    // last five rows, marks a component of the path instead of the name itself. It turns the
    // verdict on the user's junction from LeadsToDirectory to Follow, since a directory is what a
    // path component should lead to.
    SeenReparsePoint seen;
    // The rows also pin the order of the checks. The tag comes first: another's deduplicated file
    // is NotALink, not OtherOwner. The owner comes before the target: another's link to a
    // directory is OtherOwner, not LeadsToDirectory.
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
      // A component of the toolbox directory's path: any user can make a
      // junction, and one on the way is judged as a link at the name is.
      {"the user's junction in the path",
       {IO_REPARSE_TAG_MOUNT_POINT, true, true, FILE_ATTRIBUTE_DIRECTORY, FILE_TYPE_DISK, true},
       LinkVerdict::Follow},
      {"another's junction in the path",
       {IO_REPARSE_TAG_MOUNT_POINT, false, true, FILE_ATTRIBUTE_DIRECTORY, FILE_TYPE_DISK, true},
       LinkVerdict::OtherOwner},
      {"another's link to a directory in the path",
       {Symlink, false, true, FILE_ATTRIBUTE_DIRECTORY, FILE_TYPE_DISK, true},
       LinkVerdict::OtherOwner},
      {"the user's link to a directory in the path",
       {Symlink, true, true, FILE_ATTRIBUTE_DIRECTORY, FILE_TYPE_DISK, true},
       LinkVerdict::Follow},
      {"a cloud placeholder in the path",
       {IO_REPARSE_TAG_CLOUD, false, true, FILE_ATTRIBUTE_DIRECTORY, FILE_TYPE_DISK, true},
       LinkVerdict::NotALink},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(JudgeReparsePoint(c.seen), c.verdict) << c.what;
  }
}

// A SID from its string form, freed when it goes.
class Sid {
 public:
  // The system allocates the SID and hands it over, so this object owns it. Text that is no SID
  // shows only as a null Get(), which is why the test asserts on it before use.
  explicit Sid(const wchar_t* text) { ConvertStringSidToSidW(text, &sid_); }
  // LocalFree is the release that ConvertStringSidToSidW calls for; on a null pointer it does
  // nothing.
  ~Sid() { LocalFree(sid_); }
  // A copy would hold the same pointer, and the memory would be freed twice.
  Sid(const Sid&) = delete;
  Sid& operator=(const Sid&) = delete;
  // Only lent: the pointer is good as long as this object lives.
  PSID Get() const { return sid_; }

 private:
  PSID sid_ = nullptr;
};

// Whose links are the user's to follow: as POSIX trusts root, Windows
// trusts the administrators and the system, and nobody else.
TEST(IsTrustedLinkOwner, TheUserTheAdministratorsAndTheSystem) {
  // The user all rows are measured against. Two rows come close to it: one differs only in the
  // last number (1002 for 1001), the other has the same 1001 after a different machine part. Both
  // must be refused, so comparing only a part of the SID would fail here.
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
  // Checked once before the loop, since every row compares with this SID.
  ASSERT_NE(user.Get(), nullptr);
  for (const auto& row : rows) {
    // Made anew for each row and freed at the end of its turn.
    const Sid owner(row.owner);
    // Ends the whole test, unlike the EXPECT below, after which the remaining rows still run.
    ASSERT_NE(owner.Get(), nullptr) << row.what;
    EXPECT_EQ(IsTrustedLinkOwner(owner.Get(), user.Get()), row.trusted) << row.what;
  }
}

// Whether a link is followed, by its owner and its own list: the user's
// always; the administrators' or the system's only where nobody else may
// retarget it (FILE_WRITE_DATA or FILE_WRITE_ATTRIBUTES), move or delete
// it (DELETE), or give themselves those rights (WRITE_DAC, WRITE_OWNER);
// anyone else's never.
TEST(MayFollowLinkOf, TheUsersOwnAndPrivilegedOnesThatNobodyElseMayChange) {
  // Names for the third value of an entry: whether the one it speaks of is trusted.
  // FILE_ALL_ACCESS for a Trusted one leaves the link followed, while FILE_GENERIC_WRITE for Other
  // does not.
  constexpr bool Trusted = true, Other = false;
  // Holds none of the rights that change a link, so a row adding one to it, such as Read | DELETE,
  // is refused for that right alone.
  constexpr ACCESS_MASK Read = FILE_GENERIC_READ | FILE_GENERIC_EXECUTE;
  struct Row {
    const char* what;
    LinkOwner owner;
    // Tells a missing list from an empty one, as both have no entries. Without a list Windows
    // grants everyone everything, so the administrators' link is refused; an empty list grants
    // nobody anything, so it is followed.
    bool hasList;
    // Each entry: whether it allows (false denies), whether it is only inherited by what is made
    // inside, whether its holder is trusted, and the rights.
    std::vector<LinkListEntry> entries;
    bool followed;
  };
  const Row rows[] = {
      {"the user's, with a list that lets Users write it",
       LinkOwner::TheUser,
       true,
       {{true, false, Other, FILE_GENERIC_WRITE}},
       true},
      {"the user's, without a list", LinkOwner::TheUser, false, {}, true},
      {"the administrators', only they and the system may change it",
       LinkOwner::Privileged,
       true,
       {{true, false, Trusted, FILE_ALL_ACCESS}, {true, false, Other, Read}},
       true},
      {"the administrators', Users may write it",
       LinkOwner::Privileged,
       true,
       {{true, false, Trusted, FILE_ALL_ACCESS}, {true, false, Other, FILE_GENERIC_WRITE}},
       false},
      {"the administrators', Authenticated Users may modify it (DELETE)",
       LinkOwner::Privileged,
       true,
       {{true, false, Other, Read | DELETE}},
       false},
      {"the system's, another may set its attributes (a retarget)",
       LinkOwner::Privileged,
       true,
       {{true, false, Other, FILE_WRITE_ATTRIBUTES}},
       false},
      {"the system's, another may write its data (a retarget)",
       LinkOwner::Privileged,
       true,
       {{true, false, Other, FILE_WRITE_DATA}},
       false},
      {"the system's, another may change its list",
       LinkOwner::Privileged,
       true,
       {{true, false, Other, WRITE_DAC}},
       false},
      {"the system's, another may take it over",
       LinkOwner::Privileged,
       true,
       {{true, false, Other, WRITE_OWNER}},
       false},
      {"the system's, another has GENERIC_ALL",
       LinkOwner::Privileged,
       true,
       {{true, false, Other, GENERIC_ALL}},
       false},
      {"the system's, another may only append to it",
       LinkOwner::Privileged,
       true,
       {{true, false, Other, Read | FILE_APPEND_DATA}},
       true},
      {"the administrators', without a list (everyone may do everything)",
       LinkOwner::Privileged,
       false,
       {},
       false},
      {"the administrators', an empty list", LinkOwner::Privileged, true, {}, true},
      {"the administrators', another's rights only for what is made inside",
       LinkOwner::Privileged,
       true,
       {{true, true, Other, FILE_ALL_ACCESS}},
       true},
      {"the administrators', a deny before another's write does not count",
       LinkOwner::Privileged,
       true,
       {{false, false, Other, FILE_ALL_ACCESS}, {true, false, Other, FILE_GENERIC_WRITE}},
       false},
      {"the administrators', another denied all and granted nothing",
       LinkOwner::Privileged,
       true,
       {{false, false, Other, FILE_ALL_ACCESS}},
       true},
      {"another user's, nobody else may change it",
       LinkOwner::Other,
       true,
       {{true, false, Trusted, FILE_ALL_ACCESS}},
       false},
  };
  for (const Row& row : rows) {
    // With an empty vector the size is 0 and data() may be null, so the entries must not be read
    // then.
    const bool othersMay = OthersMayChangeLink(row.hasList, row.entries.data(), row.entries.size());
    // The first row gives othersMay true and is still followed, because the user owns the link;
    // the last gives false and is still refused, because another user does. Only for a Privileged
    // owner does othersMay decide.
    EXPECT_EQ(MayFollowLinkOf(row.owner, othersMay), row.followed) << row.what;
  }
}

}  // namespace
}  // namespace halvex

// Which reparse points at a file's name writing goes through, decided
// from what the system says of them: every case, since Wine shows no link
// as a reparse point.
#include "link_rule_win32.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace halvex

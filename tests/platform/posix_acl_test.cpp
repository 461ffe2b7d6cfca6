// The mode a replaced file takes when the old file's access ACL could not
// be set on it: never more for anyone than the old list gave.
#include "platform/posix/posix_acl.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>

namespace halvex {
namespace {

struct Entry {
  std::uint16_t tag, permissions;
  std::uint32_t id;
};

// An ACL as Linux stores it in system.posix_acl_access.
std::string Acl(std::initializer_list<Entry> entries, std::uint32_t version = 2) {
  std::string bytes;
  const auto put = [&](std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  put(version, 4);
  for (const Entry& e : entries) {
    put(e.tag, 2);
    put(e.permissions, 2);
    put(e.id, 4);
  }
  return bytes;
}

constexpr std::uint16_t UserObject = 0x01, User = 0x02, GroupObject = 0x04, Group = 0x08,
                        Mask = 0x10, Other = 0x20;
constexpr std::uint32_t None = 0xFFFFFFFF;

TEST(ModeWithoutAccessAcl, GivesTheOwningGroupNoMoreThanItsEntryWithinTheMask) {
  const struct {
    const char* what;
    mode_t mode;  // the old file's, whose group bits are the mask
    std::string acl;
    mode_t expected;
  } cases[] = {
      {"a named user wider than the owning group", 0664,
       Acl({{UserObject, 6, None},
            {User, 6, 1001},
            {GroupObject, 4, None},
            {Mask, 6, None},
            {Other, 4, None}}),
       0644},
      {"the owning group's entry cut by the mask", 0640,
       Acl({{UserObject, 6, None},
            {GroupObject, 6, None},
            {Group, 4, 20},
            {Mask, 4, None},
            {Other, 0, None}}),
       0640},
      {"nothing for the owning group", 0670,
       Acl({{UserObject, 6, None},
            {GroupObject, 0, None},
            {Group, 7, 20},
            {Mask, 7, None},
            {Other, 0, None}}),
       0600},
      {"a minimal list, without a mask", 0654,
       Acl({{UserObject, 6, None}, {GroupObject, 5, None}, {Other, 4, None}}), 0654},
      {"an unknown version", 0664, Acl({{GroupObject, 6, None}}, 3), 0604},
      {"a truncated entry", 0664, Acl({{GroupObject, 6, None}}).substr(0, 9), 0604},
      {"no owning group's entry", 0664, Acl({{UserObject, 6, None}, {Mask, 6, None}}), 0604},
      {"no value at all", 0664, "", 0604},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ModeWithoutAccessAcl(c.mode, c.acl), c.expected) << c.what;
  }
}

// A list whose value cannot be read is neither narrowed nor made into a
// lock file's: the caller then sets no list at all, and the mode alone
// (narrowed) decides.
TEST(PosixAcl, ValueThatCannotBeReadIsNeitherNarrowedNorTurnedIntoALockFilesList) {
  const std::string cases[] = {
      "",
      Acl({{GroupObject, 6, None}}, 3),
      Acl({{GroupObject, 6, None}}).substr(0, 9),
  };
  for (const std::string& value : cases) {
    std::string acl = value, lock;
    mode_t mode = 0;
    EXPECT_FALSE(AclForAnotherGroup(acl));
    EXPECT_EQ(acl, value);
    EXPECT_FALSE(LockAclFor(value, lock));
    EXPECT_FALSE(ModeFromDefaultAcl(value, 0666, mode));
  }
  // Without an entry for everyone else, nothing says what the owning
  // group may keep.
  std::string noOthers = Acl({{UserObject, 6, None}, {GroupObject, 6, None}});
  EXPECT_FALSE(AclForAnotherGroup(noOthers));
}

}  // namespace
}  // namespace halvex

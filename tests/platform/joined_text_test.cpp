// Joined: the product's messages are made by it, so a lost, doubled
// or cut piece would show in all of them at once.
#include "platform/joined_text.h"

#include <gtest/gtest.h>

#include <string>

namespace halvex {
namespace {

TEST(JoinedText, PiecesFollowEachOtherWholeAndInOrder) {
  const std::string longer(300, 'x');  // past any in-place buffer
  const struct {
    std::string joined;
    std::string expected;
  } cases[] = {
      {Joined({}), ""},
      {Joined({"", ""}), ""},
      {Joined({"Cannot write \"", "C:\\a b", "\""}), "Cannot write \"C:\\a b\""},
      {Joined({"a", "", "bc", ""}), "abc"},
      {Joined({std::string_view("a\0b", 3), "c"}), std::string("a\0bc", 4)},
      {Joined({longer, "-", longer}), longer + "-" + longer},
  };
  for (const auto& c : cases) EXPECT_EQ(c.joined, c.expected);
}

}  // namespace
}  // namespace halvex

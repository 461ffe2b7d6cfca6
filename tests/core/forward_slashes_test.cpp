#include "core/forward_slashes.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

TEST(ToForwardSlashes, ReplacesEveryBackslashAndNothingElse) {
  const struct {
    const char* typed;
    const char* expected;
  } cases[] = {
      {"", ""},
      {"C:\\scilab\\halvex", "C:/scilab/halvex"},
      {"\\\\server\\share", "//server/share"},
      {"C:\\a/b\\c", "C:/a/b/c"},
      {"C:\\x\\", "C:/x/"},
      {"\\", "/"},
      {"no separators", "no separators"},
      {"C:\\M\xC3\xBCller\\\xE2\x82\xAC", "C:/M\xC3\xBCller/\xE2\x82\xAC"},
      {"Case\\Stays\\SAME", "Case/Stays/SAME"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ToForwardSlashes(c.typed), c.expected) << "typed: " << c.typed;
  }
}

}  // namespace
}  // namespace halvex

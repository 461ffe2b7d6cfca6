// Texts from outside as a message shows them: every character that would
// not show as itself, or would change how the rest of the message shows,
// named; everything else as it is.
#include "core/shown_text.h"

#include <gtest/gtest.h>

#include <string>

namespace halvex {
namespace {

TEST(ShownText, NamesWhatWouldNotShowAsItselfAndLeavesTheRest) {
  const std::string circle = "\xE2\x97\x8C";  // U+25CC
  const std::string acute = "\xCC\x81";       // U+0301, combining
  const struct {
    const char* what;
    std::string text;
    std::string shown;
  } cases[] = {
      {"plain text", "C:\\scilab\\halvex", "C:\\scilab\\halvex"},
      {"letters of other scripts",
       "D:\\Gr\xC3\xB6\xC3\x9F"
       "e \xE6\xBC\xA2",
       "D:\\Gr\xC3\xB6\xC3\x9F"
       "e \xE6\xBC\xA2"},
      {"a letter with its mark", "e" + acute, "e" + acute},
      {"a joined emoji", "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB",
       "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB"},
      {"left-to-right embedding",
       "a\xE2\x80\xAA"
       "b",
       "a[U+202A]b"},
      {"right-to-left embedding",
       "a\xE2\x80\xAB"
       "b",
       "a[U+202B]b"},
      {"pop directional formatting",
       "a\xE2\x80\xAC"
       "b",
       "a[U+202C]b"},
      {"left-to-right override",
       "a\xE2\x80\xAD"
       "b",
       "a[U+202D]b"},
      {"right-to-left override",
       "a\xE2\x80\xAE"
       "b",
       "a[U+202E]b"},
      {"left-to-right isolate",
       "a\xE2\x81\xA6"
       "b",
       "a[U+2066]b"},
      {"right-to-left isolate",
       "a\xE2\x81\xA7"
       "b",
       "a[U+2067]b"},
      {"first strong isolate",
       "a\xE2\x81\xA8"
       "b",
       "a[U+2068]b"},
      {"pop directional isolate",
       "a\xE2\x81\xA9"
       "b",
       "a[U+2069]b"},
      {"left-to-right mark",
       "a\xE2\x80\x8E"
       "b",
       "a[U+200E]b"},
      {"right-to-left mark",
       "a\xE2\x80\x8F"
       "b",
       "a[U+200F]b"},
      {"Arabic letter mark",
       "a\xD8\x9C"
       "b",
       "a[U+061C]b"},
      {"a tab", "a\tb", "a[U+0009]b"},
      {"delete",
       "a\x7F"
       "b",
       "a[U+007F]b"},
      {"next line, a C1 control",
       "a\xC2\x85"
       "b",
       "a[U+0085]b"},
      {"line separator",
       "a\xE2\x80\xA8"
       "b",
       "a[U+2028]b"},
      {"a lone continuation byte",
       "a\x80"
       "b",
       "a\\x80b"},
      {"overlong lead 0xC0",
       "a\xC0\x80"
       "b",
       "a\\xC0\\x80b"},
      {"overlong lead 0xC1",
       "a\xC1\xBF"
       "b",
       "a\\xC1\\xBFb"},
      {"overlong three bytes", "a\xE0\x80\x80", "a\\xE0\\x80\\x80"},
      {"a surrogate", "a\xED\xA0\x80", "a\\xED\\xA0\\x80"},
      {"above U+10FFFF", "a\xF4\x90\x80\x80", "a\\xF4\\x90\\x80\\x80"},
      {"lead 0xF5",
       "a\xF5"
       "b",
       "a\\xF5b"},
      {"a sequence cut short", "a\xE2\x82", "a\\xE2\\x82"},
      {"a mark first", acute + "a", circle + acute + "a"},
      {"a mark after a double quote", "\"" + acute, "\"" + circle + acute},
      {"a mark after a named character", "\xE2\x80\xAE" + acute, "[U+202E]" + circle + acute},
      {"a mark after a stray byte", "\xFF" + acute, "\\xFF" + circle + acute},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ShownText(c.text), c.shown) << c.what;
    EXPECT_EQ(ShownText(c.shown), c.shown) << c.what << ", shown again";
  }
}

}  // namespace
}  // namespace halvex

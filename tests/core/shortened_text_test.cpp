// Long texts shortened for a message: in the middle, between whole shown
// characters.
#include "core/shortened_text.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace halvex {
namespace {

// Shortened by characters, never inside one: a multi-byte character at
// either cut stays whole.
TEST(ShortenedText, LongTextsAreShortenedInTheMiddleByCharacters) {
  const std::string umlaut = "\xC3\xBC";  // ü, two bytes
  std::string manyUmlauts;
  for (int i = 0; i < 200; ++i) manyUmlauts += umlaut;
  std::string fortyNine;
  for (int i = 0; i < 49; ++i) fortyNine += umlaut;
  const struct {
    std::string text;
    std::string shown;
  } cases[] = {
      {std::string(100, 'x'), std::string(100, 'x')},
      {std::string(101, 'x'), std::string(49, 'x') + "\xE2\x80\xA6" + std::string(49, 'x')},
      {manyUmlauts, fortyNine + "\xE2\x80\xA6" + fortyNine},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ShortenedInTheMiddle(c.text), c.shown) << c.text.size() << " bytes";
  }
}

// Where the cuts fall: never between a letter and what shows with it, nor
// inside a character shown by name; and neither piece is ever empty.
TEST(ShortenedText, ShortenerCutsOnlyBetweenWholeShownCharacters) {
  const std::string e = "\xE2\x80\xA6";         // …
  const std::string acute = "\xCC\x81";         // U+0301, combining
  const std::string joiner = "\xE2\x80\x8D";    // U+200D
  const std::string selector = "\xEF\xB8\x8F";  // U+FE0F
  const std::string override = "\xE2\x80\xAE";  // U+202E, right-to-left override
  const std::string isolate = "\xE2\x81\xA7";   // U+2067, right-to-left isolate
  const std::string circle = "\xE2\x97\x8C";    // U+25CC, dotted circle
  const auto x = [](std::size_t n) { return std::string(n, 'x'); };
  const auto y = [](std::size_t n) { return std::string(n, 'y'); };
  const auto repeated = [](const std::string& text, std::size_t n) {
    std::string result;
    for (std::size_t i = 0; i < n; ++i) result += text;
    return result;
  };
  const struct {
    const char* what;
    std::string text;
    std::string shown;
  } cases[] = {
      {"mark after the start's last letter", x(48) + "e" + acute + y(60), x(48) + e + y(49)},
      {"mark at the end's first place", x(60) + "e" + acute + y(48), x(49) + e + y(48)},
      {"joined pair across the start's cut", x(48) + joiner + "z" + y(60), x(47) + e + y(49)},
      {"variation selector at the end's first place", x(60) + selector + y(48), x(49) + e + y(48)},
      {"override at the start, named", override + x(120), "[U+202E]" + x(41) + e + x(49)},
      {"isolate in the end, named", x(120) + isolate + y(10),
       x(49) + e + x(31) + "[U+2067]" + y(10)},
      {"name across the start's cut, kept whole", x(45) + override + x(100), x(45) + e + x(49)},
      {"name across the end's cut, kept whole", x(100) + override + x(45), x(49) + e + x(45)},
      {"stray bytes, each by its value", std::string(200, '\xFF'),
       repeated("\\xFF", 12) + e + repeated("\\xFF", 12)},
      {"marks alone, each piece on its own circle", repeated(acute, 150),
       circle + repeated(acute, 48) + e + circle + repeated(acute, 49)},
      {"a letter with more marks than any writing, cut", "a" + repeated(acute, 150),
       "a" + repeated(acute, 48) + e + circle + repeated(acute, 49)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ShortenedInTheMiddle(c.text), c.shown) << c.what;
    EXPECT_EQ(ShortenedInTheMiddle(c.shown), c.shown) << c.what << ", shortened again";
  }
}

}  // namespace
}  // namespace halvex

#pragma once

// Code pages as the installed files' encoding, for a run on any platform:
// each knows ASCII as itself and the few other characters the tests use,
// as that code page holds them, and lacks every other character.
#include <map>
#include <string>
#include <string_view>

#include "platform/file_encoding.h"
#include "core/utf8_text.h"

namespace halvex::testing {

class TableCodePage final : public FileEncoding {
 public:
  TableCodePage(unsigned number, std::map<std::string, std::string> characters)
      : number_(number), characters_(std::move(characters)) {}

  Error Encode(std::string_view utf8, std::string& bytes) override {
    std::string encoded;
    for (std::size_t i = 0; i < utf8.size();) {
      const std::size_t length = Utf8CharacterAt(utf8, i).length;
      const std::string_view character = utf8.substr(i, length);
      if (!AppendCharacter(character, encoded)) {
        // Windows' number and description for a character a code page lacks.
        return Error("Cannot write \"" + std::string(utf8) + "\" in " + Name(), 1113,
                     "No mapping for the Unicode character exists in the target multi-byte code "
                     "page.");
      }
      i += length;
    }
    bytes += encoded;
    return {};
  }
  bool CanHold(std::string_view utf8Character) override {
    std::string ignored;
    return AppendCharacter(utf8Character, ignored);
  }
  std::string Name() override { return "code page " + std::to_string(number_); }

 private:
  bool AppendCharacter(std::string_view character, std::string& bytes) const {
    if (character.size() == 1 && static_cast<unsigned char>(character[0]) < 0x80) {
      bytes += character;
      return true;
    }
    const auto found = characters_.find(std::string(character));
    if (found == characters_.end()) return false;
    bytes += found->second;
    return true;
  }

  unsigned number_;
  std::map<std::string, std::string> characters_;
};

// Western European: "ü", "ï", "€" among the 1252 characters.
inline TableCodePage CodePage1252() {
  return TableCodePage(1252,
                       {{"\xC3\xBC", "\xFC"}, {"\xC3\xAF", "\xEF"}, {"\xE2\x82\xAC", "\x80"}});
}

// Japanese, double-byte: "表" (U+8868) is 0x95 0x5C, its second byte that
// of "\".
inline TableCodePage CodePage932() {
  return TableCodePage(932, {{"\xE8\xA1\xA8", "\x95\x5C"}, {"\xE6\xBC\xA2", "\x8A\xBF"}});
}

}  // namespace halvex::testing

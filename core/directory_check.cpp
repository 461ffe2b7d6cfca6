#include "directory_check.h"

#include <string>
#include <string_view>

#include "hex_text.h"
#include "platform.h"
#include "shortened_text.h"
#include "utf8_text.h"

namespace halvex {

namespace {

std::string CodePointName(std::uint32_t codePoint) { return "U+" + HexText(codePoint, 4); }

bool IsControl(const Utf8Character& c) { return c.codePoint < 0x20; }

// The directory as it can be shown in one line: control characters by name.
std::string Printable(std::string_view directory) {
  std::string shown;
  for (std::size_t i = 0; i < directory.size();) {
    const Utf8Character c = Utf8CharacterAt(directory, i);
    if (IsControl(c)) {
      shown += "[" + CodePointName(c.codePoint) + "]";
    } else {
      shown.append(directory.substr(i, c.length));
    }
    i += c.length;
  }
  return shown;
}

Error CheckDirectory(const char* which, std::string_view directory) {
  for (std::size_t i = 0; i < directory.size();) {
    const Utf8Character c = Utf8CharacterAt(directory, i);
    const std::string_view character = directory.substr(i, c.length);
    const bool control = IsControl(c);
    if (control || (c.length > 1 && !FileTextCanHold(character))) {
      // Only now: the directory may be many thousand characters long.
      std::string sentence = std::string("The ") + which + " directory \"" +
                             ShortenedInTheMiddle(Printable(directory)) + "\" holds ";
      if (control) {
        sentence += "the control character " + CodePointName(c.codePoint) +
                    ", which no file name may hold.";
      } else {
        sentence += "the character \"" + std::string(character) + "\" (" +
                    CodePointName(c.codePoint) +
                    "), which Path.incl and halvex.sce cannot hold: "
                    "they are written in this system's Windows ANSI code page (" +
                    FileTextEncodingName() + "), which has no such character.";
      }
      return Error::Refusal(sentence + " Nothing was written.");
    }
    i += c.length;
  }
#ifdef _WIN32
  // No Windows path can hold a double quote, so a directory pasted as
  // Explorer's "Copy as path" gives it can never be found.
  if (HasQuotesAround(directory)) {
    return Error::Refusal(std::string("The ") + which + " directory \"" +
                          ShortenedInTheMiddle(directory) + "\" " + TypingTrouble(directory) +
                          " Nothing was written.");
  }
#endif
  return {};
}

}  // namespace

bool HasQuotesAround(std::string_view directory) {
  return directory.size() >= 2 && directory.front() == '"' && directory.back() == '"';
}

std::string TypingTrouble(std::string_view directory) {
  if (HasQuotesAround(directory)) return "has quotes around it: type it without them.";
  const bool leading = !directory.empty() && directory.front() == ' ';
  const bool trailing = !directory.empty() && directory.back() == ' ';
  if (leading && trailing) return "starts and ends with a space: type it without them.";
  if (leading) return "starts with a space: type it without it.";
  if (trailing) return "ends with a space: type it without it.";
  return {};
}

Error CheckDirectories(const InstallSettings& settings) {
  if (Error error = CheckDirectory("Scilab", settings.ScilabDir)) return error;
  return CheckDirectory("Halvex", settings.HalvexDir);
}

}  // namespace halvex

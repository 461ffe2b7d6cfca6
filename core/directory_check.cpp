#include "directory_check.h"

#include <string>
#include <string_view>

#include "shortened_text.h"
#include "hex_text.h"
#include "platform.h"

namespace halvex {

namespace {

// The length of the UTF-8 sequence that starts with `lead`; a stray byte
// counts as one character of its own.
size_t SequenceLength(unsigned char lead) {
  if (lead >= 0xF0 && lead <= 0xF7) return 4;
  if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
  if (lead >= 0xC0) return 2;
  return 1;
}

std::string CodePointName(std::string_view character) {
  const auto lead = static_cast<unsigned char>(character[0]);
  unsigned long value = lead;
  if (character.size() > 1) {
    value = lead & (0x7Fu >> character.size());
    for (size_t i = 1; i < character.size(); ++i) {
      value = (value << 6) | (static_cast<unsigned char>(character[i]) & 0x3Fu);
    }
  }
  return "U+" + HexText(static_cast<std::uint32_t>(value), 4);
}

bool IsControl(std::string_view character) {
  return character.size() == 1 && static_cast<unsigned char>(character[0]) < 0x20;
}

// The directory as it can be shown in one line: control characters by name.
std::string Printable(std::string_view directory) {
  std::string shown;
  for (size_t i = 0; i < directory.size();) {
    const std::string_view character =
        directory.substr(i, SequenceLength(static_cast<unsigned char>(directory[i])));
    if (IsControl(character)) {
      shown += "[" + CodePointName(character) + "]";
    } else {
      shown.append(character);
    }
    i += character.size();
  }
  return shown;
}

Error CheckDirectory(const char* which, std::string_view directory) {
  for (size_t i = 0; i < directory.size();) {
    const std::string_view character =
        directory.substr(i, SequenceLength(static_cast<unsigned char>(directory[i])));
    const bool control = IsControl(character);
    if (control || (character.size() > 1 && !FileTextCanHold(character))) {
      // Only now: the directory may be many thousand characters long.
      std::string sentence = std::string("The ") + which + " directory \"" +
                             ShortenedInTheMiddle(Printable(directory)) + "\" holds ";
      if (control) {
        sentence +=
            "the control character " + CodePointName(character) + ", which no file name may hold.";
      } else {
        sentence += "the character \"" + std::string(character) + "\" (" +
                    CodePointName(character) +
                    "), which Path.incl and halvex.sce cannot hold: "
                    "they are written in this system's Windows ANSI code page (" +
                    FileTextEncodingName() + "), which has no such character.";
      }
      return Error::Refusal(sentence + " Nothing was written.");
    }
    i += character.size();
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

#include "directory_check.h"

#include <string>
#include <string_view>

#include "hex_text.h"
#include "platform.h"
#include "shortened_text.h"
#include "shown_text.h"
#include "utf8_text.h"

namespace halvex {

namespace {

std::string CodePointName(std::uint32_t codePoint) { return "U+" + HexText(codePoint, 4); }

// A refused character as its sentence names it: shown between quotes and
// by its code point, or by its code point alone where it would not show
// as itself.
std::string CharacterNamed(std::string_view character, std::uint32_t codePoint) {
  const ShownCharacter shown = ShownCharactersOf(character).front();
  if (shown.named) return CodePointName(codePoint);
  return "\"" + shown.shown + "\" (" + CodePointName(codePoint) + ")";
}

// The slips of typing around a directory: the spaces before and after it,
// and double quotes around what is between them.
struct Typed {
  std::size_t spacesBefore = 0;
  std::size_t spacesAfter = 0;
  bool quoted = false;
  std::string_view inside;  // without the spaces, with the quotes
};

Typed TypedOf(std::string_view directory) {
  Typed typed;
  while (typed.spacesBefore < directory.size() && directory[typed.spacesBefore] == ' ') {
    ++typed.spacesBefore;
  }
  while (typed.spacesAfter < directory.size() - typed.spacesBefore &&
         directory[directory.size() - 1 - typed.spacesAfter] == ' ') {
    ++typed.spacesAfter;
  }
  typed.inside = directory.substr(typed.spacesBefore,
                                  directory.size() - typed.spacesBefore - typed.spacesAfter);
  typed.quoted =
      typed.inside.size() >= 2 && typed.inside.front() == '"' && typed.inside.back() == '"';
  return typed;
}

Error CheckDirectory(const char* which, std::string_view directory, FileEncoding& encoding) {
  for (std::size_t i = 0; i < directory.size();) {
    const Utf8Character c = Utf8CharacterAt(directory, i);
    const std::string_view character = directory.substr(i, c.length);
    const bool control = c.codePoint < 0x20;
    if (control || (c.length > 1 && !encoding.CanHold(character))) {
      // Only now: the directory may be many thousand characters long.
      std::string sentence = std::string("The ") + which + " directory \"" +
                             ShortenedInTheMiddle(directory) + "\" holds ";
      if (control) {
        sentence += "the control character " + CodePointName(c.codePoint) +
                    ", which no file name may hold.";
      } else {
        // What to do comes last: the folder's name is the user's to change.
        return Error::Refusal(sentence + "the character " + CharacterNamed(character, c.codePoint) +
                              ", which Path.incl and halvex.sce cannot hold: "
                              "they are written in this system's Windows ANSI code page (" +
                              encoding.Name() +
                              "), which has no such character. Nothing was written. Rename "
                              "the folder, or choose one whose name has only characters of " +
                              encoding.Name() + ".");
      }
      return Error::Refusal(sentence + " Nothing was written.");
    }
    i += c.length;
  }
#ifdef _WIN32
  // No Windows path can hold a double quote, so a directory pasted as
  // Explorer's "Copy as path" gives it can never be found.
  if (TypedOf(directory).quoted) {
    return Error::Refusal(TypingSlip(which, directory) + " Nothing was written.");
  }
#endif
  return {};
}

}  // namespace

std::string TypingSlip(const char* which, std::string_view directory) {
  const Typed typed = TypedOf(directory);
  const std::string named = std::string("The ") + which + " directory ";
  if (typed.quoted) {
    // Its own quotes are the message's: what is shown is what was typed.
    const std::string sentence =
        named + ShortenedInTheMiddle(typed.inside) + " has double quotes around it";
    const std::size_t spaces = typed.spacesBefore + typed.spacesAfter;
    if (spaces == 0) return sentence + ": type it without them.";
    if (spaces == 1) {
      return sentence + " and a space outside them: type it without the quotes and the space.";
    }
    return sentence + " and spaces outside them: type it without the quotes and the spaces.";
  }
  const std::string quoted = named + "\"" + ShortenedInTheMiddle(directory) + "\" ";
  if (typed.spacesBefore && typed.spacesAfter) {
    return quoted + "starts and ends with a space: type it without them.";
  }
  if (typed.spacesBefore) return quoted + "starts with a space: type it without it.";
  if (typed.spacesAfter) return quoted + "ends with a space: type it without it.";
  return {};
}

Error CheckDirectories(const InstallSettings& settings, FileEncoding& encoding) {
  if (Error error = CheckDirectory("Scilab", settings.ScilabDir, encoding)) return error;
  return CheckDirectory("Halvex", settings.HalvexDir, encoding);
}

}  // namespace halvex

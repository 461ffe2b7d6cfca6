#include "core/directory_check.h"

#include <string>
#include <string_view>

#include "platform/number_text.h"
#include "platform/joined_text.h"
#include "platform/platform.h"
#include "core/shortened_text.h"
#include "core/shown_text.h"
#include "core/utf8_text.h"

namespace halvex {

namespace {

// "U+00E9", added at the end of `text`.
void AppendCodePointName(std::string& text, std::uint32_t codePoint) {
  text += "U+";
  AppendHexText(text, codePoint, 4);
}

// A refused character as its sentence names it, added at the end of
// `text`: shown between quotes and by its code point, or by its code
// point alone where it would not show as itself.
void AppendCharacterNamed(std::string& text, std::string_view character, std::uint32_t codePoint) {
  const ShownCharacter shown = ShownCharactersOf(character).front();
  if (!shown.named) {
    text += '"';
    AppendShown(text, shown);
    text += "\" (";
  }
  AppendCodePointName(text, codePoint);
  if (!shown.named) text += ')';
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
      std::string sentence =
          Joined({"The ", which, " directory \"", ShortenedInTheMiddle(directory), "\" holds "});
      if (control) {
        sentence += "the control character ";
        AppendCodePointName(sentence, c.codePoint);
        sentence += ", which no file name may hold. Nothing was written.";
      } else {
        // What to do comes last: the folder's name is the user's to change.
        const std::string codePage = encoding.Name();
        sentence += "the character ";
        AppendCharacterNamed(sentence, character, c.codePoint);
        sentence +=
            ", which Path.incl and halvex.sce cannot hold: they are written in this system's "
            "Windows ANSI code page (";
        sentence += codePage;
        sentence +=
            "), which has no such character. Nothing was written. Rename the folder, or choose "
            "one whose name has only characters of ";
        sentence += codePage;
        sentence += '.';
      }
      return Error::Refusal(std::move(sentence));
    }
    i += c.length;
  }
#ifdef _WIN32
  // No Windows path can hold a double quote, so a directory pasted as
  // Explorer's "Copy as path" gives it can never be found.
  if (TypedOf(directory).quoted) {
    return Error::Refusal(Joined({TypingSlipSentence(which, directory), " Nothing was written."}));
  }
#endif
  return {};
}

}  // namespace

std::string TypingSlipSentence(const char* which, std::string_view directory) {
  const Typed typed = TypedOf(directory);
  // The directory as the sentence shows it: between the message's quotes,
  // or, where it has quotes of its own, as typed between them.
  const char* opening = "\"";
  const char* closing = "\" ";
  const char* slip = nullptr;
  if (typed.quoted) {
    const std::size_t spaces = typed.spacesBefore + typed.spacesAfter;
    opening = "";
    closing = " has double quotes around it";
    slip = spaces == 0   ? ": type it without them."
           : spaces == 1 ? " and a space outside them: type it without the quotes and the space."
                         : " and spaces outside them: type it without the quotes and the spaces.";
  } else if (typed.spacesBefore && typed.spacesAfter) {
    slip = "starts and ends with a space: type it without them.";
  } else if (typed.spacesBefore) {
    slip = "starts with a space: type it without it.";
  } else if (typed.spacesAfter) {
    slip = "ends with a space: type it without it.";
  }
  if (!slip) return {};
  return Joined({"The ", which, " directory ", opening,
                 ShortenedInTheMiddle(typed.quoted ? typed.inside : directory), closing, slip});
}

Error CheckTypedDirectories(const InstallSettings& settings, FileEncoding& encoding) {
  if (Error error = CheckDirectory("Scilab", settings.ScilabDir, encoding)) return error;
  return CheckDirectory("Halvex", settings.HalvexDir, encoding);
}

}  // namespace halvex

#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace halvex {

// A text from outside the program (a directory, a path, the system's
// description of an error) as a message shows it. Each character shows
// as itself but for those that would not show, or would change how the
// rest of the message shows, which are named instead:
// - control characters (C0, DEL, C1) and the line and paragraph
//   separators, as "[U+000A]", so that the text stays on its line;
// - bidirectional controls (the embeddings, overrides and isolates
//   U+202A to U+202E and U+2066 to U+2069, and the marks U+200E, U+200F
//   and U+061C), as "[U+202E]", so that no part of the message shows
//   reversed;
// - each byte that is not valid UTF-8, as "\xFF".
// A combining mark, joiner or variation selector with nothing to go with
// (first in the text, after a named character or after a double quote)
// is shown on a dotted circle (U+25CC), as character charts show one, so
// that it never sits on a quote of the message.
std::string ShownText(std::string_view text);

// One character of a text, as ShownText shows it: where it is in the
// text, and how it shows there (AppendShown), so that a list of them
// holds no text of its own.
struct ShownCharacter {
  std::string_view bytes;       // the character's bytes in the text
  std::uint32_t codePoint;      // NotACodePoint for a byte that is not UTF-8
  std::size_t width = 1;        // the characters (code points) shown
  bool named = false;           // shown by its name or its bytes
  bool onDottedCircle = false;  // a mark with nothing to go with
  // A mark, joiner or selector shown with the character before it (not
  // one shown on a dotted circle).
  bool joinsThePrevious = false;
  bool joinsTheNext = false;  // the zero width joiner
};
std::vector<ShownCharacter> ShownCharactersOf(std::string_view text);

// `character` as it shows, added at the end of `text`.
void AppendShown(std::string& text, const ShownCharacter& character);

// The dotted circle that carries a mark shown on its own, in UTF-8.
inline constexpr char DottedCircle[] = "\xE2\x97\x8C";

}  // namespace halvex

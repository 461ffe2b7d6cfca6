#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace halvex {

// How many lines AddEach finds in `text`.
constexpr std::size_t LineCount(std::string_view text) {
  std::size_t count = 0;
  for (const char c : text) count += c == '\n';
  return count;
}

// A text file's lines, without line ends, in the order they are written.
// Most of an installed file is literal: such a line is only a view of its
// text, which must outlive these lines (a literal does), and costs no room
// of its own. The few lines made from the settings are kept here, one
// string each.
class FileLines {
 public:
  // Room for `lines` lines, so that adding them takes no second
  // allocation.
  explicit FileLines(std::size_t lines);
  FileLines(std::initializer_list<std::string_view> lines);

  void Add(std::string_view line);
  // Each line of `text`, every one ended by '\n': a file's literal lines
  // written as they stand in the file, with no table of their own.
  void AddEach(std::string_view text);
  void AddMade(std::string line);

  std::size_t Count() const { return lines_.size(); }
  std::string_view operator[](std::size_t index) const;
  // The bytes of every line and its CR LF in UTF-8: no fewer than the
  // file's in any ANSI code page, which never takes more bytes for a
  // character than UTF-8 does.
  std::size_t Utf8Size() const;

 private:
  // One of the two, the other empty. A made line is read from its own
  // string, never through a view of it, which the string's move as the
  // lines grow would leave behind.
  struct Line {
    std::string_view literal;
    std::string made;
  };

  std::vector<Line> lines_;
};

}  // namespace halvex

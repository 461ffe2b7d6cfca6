#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace halvex {

// A text file's lines, without line ends, in the order they are written.
// Most of an installed file is literal: such a line is only a view of its
// text, which must outlive these lines (a literal does), and costs no room
// of its own. The few lines made from the settings are kept here, one
// string each.
class FileLines {
 public:
  // Room for `lines` lines, `madeLines` of them made, so that adding them
  // takes no second allocation.
  FileLines(std::size_t lines, std::size_t madeLines);
  FileLines(std::initializer_list<std::string_view> lines);

  void Add(std::string_view line);
  void AddMade(std::string line);

  std::size_t Count() const { return lines_.size(); }
  std::string_view operator[](std::size_t index) const;
  // The bytes of every line and its CR LF in UTF-8: no fewer than the
  // file's in any ANSI code page, which never takes more bytes for a
  // character than UTF-8 does.
  std::size_t Utf8Size() const;

 private:
  // A made line is kept by its index in made_, which may move its strings
  // as it grows; a literal line by its view.
  struct Line {
    std::string_view literal;
    std::size_t made;
  };
  static constexpr std::size_t Literal = static_cast<std::size_t>(-1);

  std::vector<Line> lines_;
  std::vector<std::string> made_;
};

}  // namespace halvex

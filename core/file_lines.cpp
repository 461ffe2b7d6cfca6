#include "core/file_lines.h"

#include <utility>

namespace halvex {

FileLines::FileLines(std::size_t lines) { lines_.reserve(lines); }

FileLines::FileLines(std::initializer_list<std::string_view> lines) : FileLines(lines.size()) {
  for (const std::string_view line : lines) Add(line);
}

void FileLines::Add(std::string_view line) { lines_.push_back({line, {}}); }

void FileLines::AddEach(std::string_view text) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    Add(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

void FileLines::AddMade(std::string line) { lines_.push_back({{}, std::move(line)}); }

std::string_view FileLines::operator[](std::size_t index) const {
  const Line& line = lines_[index];
  if (line.made.empty()) return line.literal;
  return line.made;
}

std::size_t FileLines::Utf8Size() const {
  std::size_t size = 0;
  for (std::size_t index = 0; index < Count(); ++index) size += (*this)[index].size() + 2;
  return size;
}

}  // namespace halvex

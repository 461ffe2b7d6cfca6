#include "platform/search_path.h"

#include <utility>

namespace halvex {

namespace {

bool IsSlash(char c) { return c == '\\' || c == '/'; }

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// "C:\..." or a UNC name "\\server\share" (and "\\?\..." with it).
bool IsAbsolute(std::string_view directory) {
  if (directory.size() >= 3 && IsDriveLetter(directory[0]) && directory[1] == ':' &&
      IsSlash(directory[2])) {
    return true;
  }
  return directory.size() >= 3 && IsSlash(directory[0]) && IsSlash(directory[1]) &&
         !IsSlash(directory[2]);
}

}  // namespace

std::vector<std::string> AbsoluteSearchDirectories(std::string_view pathValue) {
  std::vector<std::string> directories;
  std::string directory;
  bool quoted = false;
  // The value's end ends its last entry, as a ";" does.
  for (std::size_t i = 0; i <= pathValue.size(); ++i) {
    if (i == pathValue.size() || (pathValue[i] == ';' && !quoted)) {
      if (IsAbsolute(directory)) directories.push_back(std::move(directory));
      directory.clear();
    } else if (pathValue[i] == '"') {
      quoted = !quoted;  // a ";" between quotes is part of the name
    } else {
      directory += pathValue[i];
    }
  }
  return directories;
}

std::vector<std::string> AbsolutePosixSearchDirectories(std::string_view pathValue) {
  std::vector<std::string> directories;
  for (std::size_t start = 0; start <= pathValue.size();) {
    std::size_t end = pathValue.find(':', start);
    if (end == std::string_view::npos) end = pathValue.size();
    const std::string_view directory = pathValue.substr(start, end - start);
    if (!directory.empty() && directory.front() == '/') directories.emplace_back(directory);
    start = end + 1;
  }
  return directories;
}

}  // namespace halvex

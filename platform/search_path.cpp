#include "search_path.h"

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
  const auto endEntry = [&] {
    if (IsAbsolute(directory)) directories.push_back(directory);
    directory.clear();
  };
  for (const char c : pathValue) {
    if (c == '"') {
      quoted = !quoted;  // a ";" between quotes is part of the name
    } else if (c == ';' && !quoted) {
      endEntry();
    } else {
      directory += c;
    }
  }
  endEntry();
  return directories;
}

}  // namespace halvex

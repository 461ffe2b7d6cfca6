#pragma once

// Paths as text: the separator and the plain join of a directory and a
// name.
#include <string>
#include <string_view>

namespace halvex {

// The separator between a directory and a file name: "\" on Windows, where
// the directories come from; "/" on POSIX, where "\" is an ordinary
// character.
#ifdef _WIN32
inline constexpr char PathSeparator = '\\';
#else
inline constexpr char PathSeparator = '/';
#endif

// `directory` + one separator + `name`, plainly joined: a trailing separator
// in the directory gives two in a row, and an empty directory gives the root.
inline std::string FilePathIn(std::string_view directory, std::string_view name) {
  std::string path;
  path.reserve(directory.size() + 1 + name.size());
  path.append(directory);
  path += PathSeparator;
  path.append(name);
  return path;
}

}  // namespace halvex

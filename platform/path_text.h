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

// The directory that FilePathIn(`directory`, name) puts the files in, as
// a path of its own, for a look at the directory itself: `directory` as
// it is, but where FilePathIn makes it a root. An empty one is the root
// (of the current drive, on Windows); on Windows a drive alone ("D:"),
// which the system would take as that drive's current directory, is that
// drive's root, where the files go. The one spelling of that rule, for the
// platform's open of a directory and the core's look at one alike.
inline std::string DirectoryOfFilesIn(std::string_view directory) {
#ifdef _WIN32
  const bool driveAlone = directory.size() == 2 && directory[1] == ':';
#else
  const bool driveAlone = false;
#endif
  if (directory.empty() || driveAlone) return FilePathIn(directory, "");
  return std::string(directory);
}

}  // namespace halvex

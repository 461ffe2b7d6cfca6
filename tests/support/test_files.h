#pragma once

// File helpers for the tests: a private scratch directory, whole-file reads
// and writes. Paths are UTF-8 on both platforms.
#include <string>
#include <vector>

namespace halvex::testing {

// A new, empty directory under the system's temporary directory, removed
// with everything in it when the object goes.
class ScratchDirectory {
 public:
  ScratchDirectory();
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  // The directory, without a trailing separator.
  const std::string& Path() const { return path_; }
  // Path() + separator + name.
  std::string operator/(const std::string& name) const;

 private:
  std::string path_;
};

std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);
bool PathExists(const std::string& path);
void MakeDirectory(const std::string& path);
// The names in a directory, sorted.
std::vector<std::string> DirectoryEntries(const std::string& path);

#ifndef _WIN32
// What `getfacl` shows of a file's access list, the file's name left out
// (or why it could not be shown, which then fails the comparison).
std::string AclText(const std::string& path);
#endif

}  // namespace halvex::testing

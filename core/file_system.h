#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "errors.h"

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

// The few file services that LineWriter rests on. Each returns the
// platform's number and description on failure. Tests put a faulty one in
// its place to fail any single step.
class FileSystem {
 public:
  using Handle = std::intptr_t;

  virtual ~FileSystem() = default;

  // Fails with the platform's access error when `path` exists but may not
  // be replaced: a read-only file or a directory. A missing file is fine.
  virtual Error CheckReplaceable(const std::string& path) = 0;
  // Creates `path` new and empty for writing. Sets `taken`, leaving nothing
  // behind, when something of that name exists already.
  virtual Error CreateNew(const std::string& path, Handle& handle, bool& taken) = 0;
  virtual Error Write(Handle handle, std::string_view bytes) = 0;
  // Everything written reaches the disk before this returns.
  virtual Error Flush(Handle handle) = 0;
  // Gives the handle up, also when it fails.
  virtual Error Close(Handle handle) = 0;
  // Moves `from` over `to` in one step: `to` has either its old or its new
  // content, whatever happens.
  virtual Error Replace(const std::string& from, const std::string& to) = 0;
  // Best effort, for clean-up after a failure.
  virtual void Remove(const std::string& path) = 0;
};

// The platform's real file system.
FileSystem& SystemFileSystem();

// What is at `path`, as far as the caller may see: nothing (or nothing it
// may look at), a file, or a directory.
enum class PathKind { Missing, File, Directory };
PathKind KindOfPath(const std::string& path);

// The names of what `directory` holds, without "." and "..", in no
// particular order, appended to `names`.
Error DirectoryNames(const std::string& directory, std::vector<std::string>& names);

}  // namespace halvex

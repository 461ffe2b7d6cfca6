#pragma once

#include <cstdint>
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
std::string FilePathIn(std::string_view directory, std::string_view name);

// The few file services that LineWriter rests on. Each raises a
// PlatformError with the platform's number and description on failure.
// Tests put a faulty one in its place to fail any single step.
class FileSystem {
 public:
  using Handle = std::intptr_t;

  virtual ~FileSystem() = default;

  // Fails with the platform's access error when `path` exists but may not
  // be replaced: a read-only file or a directory. A missing file is fine.
  virtual void CheckReplaceable(const std::string& path) = 0;
  // Creates `path` new and empty for writing. Returns false, leaving
  // nothing behind, when something of that name exists already.
  virtual bool CreateNew(const std::string& path, Handle& handle) = 0;
  virtual void Write(Handle handle, std::string_view bytes) = 0;
  // Everything written reaches the disk before this returns.
  virtual void Flush(Handle handle) = 0;
  virtual void Close(Handle handle) = 0;
  // Moves `from` over `to` in one step: `to` has either its old or its new
  // content, whatever happens.
  virtual void Replace(const std::string& from, const std::string& to) = 0;
  // Best effort, for clean-up after a failure: never raises.
  virtual void Remove(const std::string& path) noexcept = 0;
};

// The platform's real file system.
FileSystem& SystemFileSystem();

}  // namespace halvex

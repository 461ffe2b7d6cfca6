#pragma once

#include <string>
#include <string_view>

#include "file_system.h"

namespace halvex {

// A text file written line by line. Each WriteLine appends the text and
// CR LF, in the file encoding (the ANSI code page on Windows), with no
// byte-order mark. The directory must exist; it is never created.
//
// The lines go to a temporary file beside the target, and Close moves it
// over the target in one step. So a failure at any point (a full disk, a
// read-only target, a character the code page lacks) leaves the target with
// its old bytes, or absent, and no temporary file behind.
class LineWriter {
 public:
  // Fails at once when the target exists and may not be replaced, or when
  // its directory is missing or not writable.
  explicit LineWriter(std::string path, FileSystem& files = SystemFileSystem());
  ~LineWriter();

  LineWriter(const LineWriter&) = delete;
  LineWriter& operator=(const LineWriter&) = delete;

  void WriteLine(std::string_view text);
  // Puts everything written in place of the target. A writer that is never
  // closed leaves the target untouched.
  void Close();

  const std::string& Path() const { return path_; }

 private:
  [[noreturn]] void Fail(const class PlatformError& error);
  void Discard() noexcept;

  std::string path_;
  std::string temporaryPath_;
  FileSystem& files_;
  FileSystem::Handle handle_ = 0;
  bool open_ = false;
  std::string pending_;
};

}  // namespace halvex

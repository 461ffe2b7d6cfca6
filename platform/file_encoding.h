#pragma once

// The encoding the installed files are written in, behind an interface
// beside the file system, so that a code page other than the system's own
// can be put in its place (and tried on every platform).
#include <string>
#include <string_view>

#include "platform/error.h"

namespace halvex {

class FileEncoding {
 public:
  virtual ~FileEncoding() = default;
  // Appends to `bytes` the text as the installed files hold it. A
  // character the encoding cannot hold fails with the platform's number
  // for it and appends nothing; it is never replaced by '?' or a
  // look-alike.
  virtual Error Encode(std::string_view utf8, std::string& bytes) = 0;
  // Whether the encoding can hold this one character (given as UTF-8).
  virtual bool CanHold(std::string_view utf8Character) = 0;
  // A short name of the encoding, for messages: "code page 1252".
  virtual std::string Name() = 0;
};

// On Windows the system's ANSI code page, on POSIX the UTF-8 bytes as they
// are.
FileEncoding& SystemFileEncoding();

}  // namespace halvex

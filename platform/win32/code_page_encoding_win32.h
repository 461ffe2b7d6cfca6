#pragma once

// One Windows code page as the installed files' encoding: the system's
// ANSI code page for a run, any other for a test.
#include "platform/file_encoding.h"

namespace halvex {

class CodePageEncoding final : public FileEncoding {
 public:
  explicit CodePageEncoding(unsigned codePage);

  Error Encode(std::string_view utf8, std::string& bytes) override;
  bool CanHold(std::string_view utf8Character) override;
  std::string Name() override;

 private:
  unsigned codePage_;
  // Whether the code page writes every ASCII character (U+0001 to U+007F)
  // as its own byte, as the ANSI code pages do: asked of the system once,
  // and then an ASCII text is its own bytes there, with no conversion.
  bool keepsAscii_;
};

}  // namespace halvex

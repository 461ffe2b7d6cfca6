#pragma once

// One Windows code page as the installed files' encoding: the system's
// ANSI code page for a run, any other for a test.
#include "file_encoding.h"

namespace halvex {

class CodePageEncoding final : public FileEncoding {
 public:
  explicit CodePageEncoding(unsigned codePage) : codePage_(codePage) {}

  Error Encode(std::string_view utf8, std::string& bytes) override;
  bool CanHold(std::string_view utf8Character) override;
  std::string Name() override;

 private:
  unsigned codePage_;
};

}  // namespace halvex

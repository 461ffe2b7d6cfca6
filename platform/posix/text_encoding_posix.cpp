#include "platform/file_encoding.h"

namespace halvex {

namespace {

// POSIX names are bytes: the files hold them as they are.
class Utf8Encoding final : public FileEncoding {
 public:
  Error Encode(std::string_view utf8, std::string& bytes) override {
    bytes.append(utf8);
    return {};
  }
  bool CanHold(std::string_view) override { return true; }
  std::string Name() override { return "the file encoding"; }
};

}  // namespace

FileEncoding& SystemFileEncoding() {
  static Utf8Encoding encoding;
  return encoding;
}

}  // namespace halvex

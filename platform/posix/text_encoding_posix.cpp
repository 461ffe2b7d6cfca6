#include "platform.h"

namespace halvex {

Error EncodeFileText(std::string_view utf8, std::string& bytes) {
  bytes.append(utf8);
  return {};
}

bool FileTextCanHold(std::string_view) { return true; }

std::string FileTextEncodingName() { return "the file encoding"; }

}  // namespace halvex

#include "text_encoding.h"

namespace halvex {

std::string EncodeFileText(std::string_view utf8) { return std::string(utf8); }

bool FileTextCanHold(std::string_view) { return true; }

std::string FileTextEncodingName() { return "the file encoding"; }

}  // namespace halvex

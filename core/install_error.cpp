#include "install_error.h"

#include <utility>

#include "hex_text.h"

namespace halvex {

namespace {

std::string ComposeMessage(const std::string& action, std::uint32_t number,
                           const std::string& description) {
  std::string message = action + ": " + FormatErrorNumber(number);
  if (!description.empty()) message += ": " + description;
  return message;
}

}  // namespace

std::string FormatErrorNumber(std::uint32_t number) {
  if (number & 0x80000000u) return "error 0x" + HexText(number, 8);
  return "error " + std::to_string(number);
}

PlatformError::PlatformError(std::string action, std::uint32_t number, std::string description)
    : InstallError(ComposeMessage(action, number, description)),
      action_(std::move(action)),
      number_(number),
      description_(std::move(description)) {}

}  // namespace halvex

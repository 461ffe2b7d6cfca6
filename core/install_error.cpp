#include "install_error.h"

#include <cstdio>
#include <utility>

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
  char text[32];
  if (number & 0x80000000u) {
    std::snprintf(text, sizeof text, "error 0x%08lX", static_cast<unsigned long>(number));
  } else {
    std::snprintf(text, sizeof text, "error %lu", static_cast<unsigned long>(number));
  }
  return text;
}

PlatformError::PlatformError(std::string action, std::uint32_t number, std::string description)
    : InstallError(ComposeMessage(action, number, description)),
      action_(std::move(action)),
      number_(number),
      description_(std::move(description)) {}

}  // namespace halvex

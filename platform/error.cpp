#include "error.h"

#include <utility>

#include "hex_text.h"
#include "joined_text.h"

namespace halvex {

namespace {

// "error 5", or "error 0x800704C7" for an HRESULT-style number.
std::string FormatErrorNumber(std::uint32_t number) {
  if (number & 0x80000000u) return "error 0x" + HexText(number, 8);
  return "error " + std::to_string(number);
}

}  // namespace

Error::Error(std::string action, std::uint32_t number, std::string description)
    : failed_(true),
      hasNumber_(true),
      action_(std::move(action)),
      number_(number),
      description_(std::move(description)) {}

Error Error::Refusal(std::string sentence) {
  Error error;
  error.failed_ = true;
  error.action_ = std::move(sentence);
  return error;
}

Error Error::Doing(std::string action) && {
  if (hasNumber_) action_ = std::move(action);
  return std::move(*this);
}

std::string Error::Message() const {
  if (!hasNumber_) return action_;
  const bool described = !description_.empty();
  return Joined({action_, ": ", FormatErrorNumber(number_), described ? ": " : "", description_});
}

Error SystemError(std::string action, std::uint32_t number) {
  return Error(std::move(action), number, SystemErrorText(number));
}

}  // namespace halvex

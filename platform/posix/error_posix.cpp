#include "platform/error.h"

#include <cerrno>
#include <cstring>
#include <utility>

namespace halvex {

std::string SystemErrorText(std::uint32_t number) {
  return std::strerror(static_cast<int>(number));
}

Error LastSystemError(std::string action) {
  return SystemError(std::move(action), static_cast<std::uint32_t>(errno));
}

Error LastSystemError(const char* action) {
  // Read before the action's string is made: an allocation may set it.
  const auto number = static_cast<std::uint32_t>(errno);
  return SystemError(action, number);
}

}  // namespace halvex

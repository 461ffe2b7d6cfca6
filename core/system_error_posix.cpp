#include "system_error.h"

#include <cerrno>
#include <system_error>
#include <utility>

namespace halvex {

std::string SystemErrorText(std::uint32_t number) {
  return std::generic_category().message(static_cast<int>(number));
}

void ThrowLastSystemError(std::string action) {
  ThrowSystemError(std::move(action), static_cast<std::uint32_t>(errno));
}

}  // namespace halvex

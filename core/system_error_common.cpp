#include "install_error.h"
#include "system_error.h"

#include <utility>

namespace halvex {

void ThrowSystemError(std::string action, std::uint32_t number) {
  throw PlatformError(std::move(action), number, SystemErrorText(number));
}

}  // namespace halvex

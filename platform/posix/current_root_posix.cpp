#include "platform/current_root.h"

namespace halvex {

std::string CurrentRoot() { return "/"; }

}  // namespace halvex

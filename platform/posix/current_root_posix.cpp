#include "current_root.h"

namespace halvex {

std::string CurrentRoot() { return "/"; }

}  // namespace halvex

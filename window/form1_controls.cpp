#include "window/form1_controls.h"

namespace halvex {

constexpr StoredFont MsSansSerif12{L"MS Sans Serif", 1200};
constexpr StoredFont MsSansSerif975{L"MS Sans Serif", 975};

}  // namespace halvex

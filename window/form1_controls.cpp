#include "window/form1_controls.h"

namespace halvex {

constexpr StoredFont MsSansSerif12{L"MS Sans Serif", 1200};
constexpr StoredFont MsSansSerif975{L"MS Sans Serif", 975};

std::array<std::size_t, Form1Controls.size()> Form1CreationOrder() {
  int highestTabIndex = 0;
  for (const ControlRow& spec : Form1Controls) {
    if (spec.tabIndex > highestTabIndex) highestTabIndex = spec.tabIndex;
  }
  std::array<std::size_t, Form1Controls.size()> order{};
  std::size_t count = 0;
  for (int tabIndex = 0; tabIndex <= highestTabIndex; ++tabIndex) {
    for (std::size_t row = 0; row < Form1Controls.size(); ++row) {
      const ControlRow& spec = Form1Controls[row];
      if (spec.kind == ControlKind::Label || spec.tabIndex != tabIndex) continue;
      if (row > 0 && Form1Controls[row - 1].kind == ControlKind::Label) order[count++] = row - 1;
      order[count++] = row;
    }
  }
  return order;
}

}  // namespace halvex

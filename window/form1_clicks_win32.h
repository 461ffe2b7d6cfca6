#pragma once

// What each of Form1's buttons does when it is clicked.
#include <windows.h>

#include <cstddef>

#include "window/form1_state_win32.h"
#include "core/install_run.h"

namespace halvex {

// A button's click: it sets `ending` when the program is to end after
// it, and returns what failed, if anything, with all that the failure's
// message names.
using ClickHandler = InstallOutcome (*)(HWND form, Form1State& state);

// The handler of the button in `row`, or null for a row that is no button.
ClickHandler ClickHandlerOf(std::size_t row);

}  // namespace halvex

#pragma once

#include <windows.h>

#include "window/gdi_handles_win32.h"

namespace halvex {

// The program's icon (window/halvex-setup.ico) at the two sizes Windows
// shows a window's icons at on a screen of `dpi`: the big one (Alt+Tab)
// and the small one (the title bar, the taskbar). Either may be empty if
// the resource cannot be loaded.
struct ProgramIcons {
  UniqueIcon bigIcon;
  UniqueIcon smallIcon;
};

ProgramIcons LoadProgramIcons(HINSTANCE instance, UINT dpi);

}  // namespace halvex

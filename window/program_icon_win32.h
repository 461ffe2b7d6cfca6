#pragma once

#include <windows.h>

namespace halvex {

// The program's icon (window/halvex-setup.ico) at the two sizes Windows
// shows a window's icons at on a screen of `dpi`: the big one (Alt+Tab)
// and the small one (the title bar, the taskbar). Either may be null if
// the resource cannot be loaded; the caller destroys them.
struct ProgramIcons {
  HICON bigIcon = nullptr;
  HICON smallIcon = nullptr;
};

ProgramIcons LoadProgramIcons(HINSTANCE instance, UINT dpi);

void DestroyProgramIcons(ProgramIcons& icons);

}  // namespace halvex

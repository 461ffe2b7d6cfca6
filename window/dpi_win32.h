#pragma once

#include <windows.h>

namespace halvex {

// The DPI services the window scales itself with. Each uses the
// per-monitor function where the system has it (Windows 10 1607 and
// later) and the system-wide value before that, so the program still
// starts on Windows 7.

// The DPI that `window` is shown at: GetDpiForWindow's; before Windows 10
// 1607, that of the monitor it is on (Windows 8.1 and later); else the
// system DPI.
UINT DpiOfWindow(HWND window);

// The DPI of the monitor that `window` is on, from shcore's
// GetDpiForMonitor (Windows 8.1 and later, loaded from System32 when first
// asked), or 0 where the system lacks it.
UINT MonitorDpiOfWindow(HWND window);

// The system DPI, for sizing a window before it exists.
UINT SystemDpi();

// The window rectangle whose client area is `client`, at `dpi`.
RECT WindowRectForClient(RECT client, DWORD style, DWORD exStyle, UINT dpi);

// A size from GetSystemMetrics (SM_CXICON, say) as it is at `dpi`.
int SystemMetricForDpi(int index, UINT dpi);

// The system's message font, sized for `dpi`.
LOGFONTW MessageFont(UINT dpi);

// `twips` in pixels at `dpi`, rounded to the nearest pixel.
inline int TwipsToPixels(int twips, UINT dpi) { return MulDiv(twips, static_cast<int>(dpi), 1440); }

}  // namespace halvex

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

// Where these services find the functions that older systems lack:
// `library`'s export `name`, or null where the system has none. The
// system's own looks in user32, which is loaded, and in shcore, loaded
// from System32 when first asked.
using DpiFunctionLookup = FARPROC (*)(const wchar_t* library, const char* name);

// Puts `lookup` in place of the system's own (null: the system's again)
// and forgets what was looked up before, so that the window can be shown
// as an older Windows shows it. For the window's thread, with no window
// of it open.
void SetDpiFunctionLookup(DpiFunctionLookup lookup);

// The window rectangle whose client area is `client`, at `dpi`.
RECT WindowRectForClient(RECT client, DWORD style, DWORD exStyle, UINT dpi);

// A size from GetSystemMetrics (SM_CXICON, say) as it is at `dpi`.
int SystemMetricForDpi(int index, UINT dpi);

// The system's message font, sized for `dpi`.
LOGFONTW MessageFont(UINT dpi);

// `twips` in pixels at `dpi`, rounded to the nearest pixel.
inline int TwipsToPixels(int twips, UINT dpi) { return MulDiv(twips, static_cast<int>(dpi), 1440); }

}  // namespace halvex

#pragma once

// Form1, the installer's only window: two directory boxes with their
// browse buttons, Install and Cancel. Its layout is the table in
// form1_controls.h, scaled to the DPI the window is shown at.
#include <windows.h>

namespace halvex {

inline constexpr wchar_t Form1ClassName[] = L"HalvexSetupForm1";
inline constexpr wchar_t Form1Title[] = L"Halvex Setup";

// The line of text that Form1 shows while its installation waits for
// another one into the same toolbox directory (clear of the table's ids).
inline constexpr int Form1WaitNoticeId = 200;

// The program's exit status: 0 after an installation and after Cancel or
// closing the window (also during the wait for another installation);
// 1 after a failure that the user was shown in a message box (a failed
// installation run or a failed folder dialog), whatever close or Cancel
// came while the run worked or its box was up.
inline constexpr int ExitStatusDone = 0;
inline constexpr int ExitStatusFailed = 1;

// Creates Form1, hidden, with all its controls laid out for the DPI of
// the monitor it opens on, and the focus set to go to Install. Returns
// null when the window cannot be created; `error`, when given, then holds
// the platform's error number, or ERROR_SUCCESS when there is none (the
// memory for the window's state ran out).
HWND CreateForm1(HINSTANCE instance, DWORD* error = nullptr);

// The whole program: the common controls, Form1, the message loop.
int RunInstaller(HINSTANCE instance, int show);

}  // namespace halvex

#pragma once

#include <windows.h>

namespace halvex {

// Gives `control` the name that screen readers announce for it instead of
// its caption. The control answers their request for its accessible
// object (WM_GETOBJECT) with the system's standard object for it, renamed.
// oleacc.dll, and COM with it, is loaded from System32 on the first such
// request only: a program that no screen reader reads never loads them.
// `name` must outlive the control. False if the control cannot be
// subclassed.
bool SetAccessibleName(HWND control, const wchar_t* name);

}  // namespace halvex

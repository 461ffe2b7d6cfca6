#pragma once

// Form1's window procedure: one handler for each message the window
// answers, as the procedure dispatches them.
#include <windows.h>

namespace halvex {

// What CreateWindowExW's last argument points at: how Form1's own
// creation handlers refuse the window, for CreateForm1 to pass on
// (CreateWindowExW then fails with no number of its own).
struct Form1Creation {
  bool refused = false;
  DWORD error = ERROR_SUCCESS;  // the failed call's number; none when memory ran out
};

LRESULT CALLBACK Form1Procedure(HWND form, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace halvex

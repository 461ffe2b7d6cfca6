#pragma once

#include <windows.h>

#include <string>

namespace halvex {

// Tells the user, in a message box owned by `owner` with the error icon,
// that the installation (or the folder dialog) failed and why. `message`
// is a complete UTF-8 sentence: what failed, the error number and the
// platform's description. Returns when the user has dismissed the box.
void ReportFailure(HWND owner, const std::string& message);

}  // namespace halvex

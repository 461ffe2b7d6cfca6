#include "failure_report_win32.h"

#include "installer_window.h"
#include "utf16_win32.h"

namespace halvex {

void ReportFailure(HWND owner, const std::string& message) noexcept {
  try {
    MessageBoxW(owner, ToUtf16(message).c_str(), Form1Title, MB_OK | MB_ICONERROR);
  } catch (...) {
    // No memory even for the text: the box can still say that it failed.
    MessageBoxW(owner, L"The installation failed.", Form1Title, MB_OK | MB_ICONERROR);
  }
}

}  // namespace halvex

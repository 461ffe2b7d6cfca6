#include "failure_report_win32.h"

#include "installer_window.h"
#include "utf16_win32.h"

namespace halvex {

void ReportFailure(HWND owner, const std::string& message) {
  MessageBoxW(owner, ToUtf16(message).c_str(), Form1Title, MB_OK | MB_ICONERROR);
}

}  // namespace halvex

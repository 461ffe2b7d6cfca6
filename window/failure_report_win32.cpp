#include "window/failure_report_win32.h"

#include "window/installer_window.h"
#include "platform/win32/utf16_win32.h"

namespace halvex {

void ReportFailure(HWND owner, const std::string& message) {
  MessageBoxW(owner, ToUtf16(message).c_str(), Form1Title, MB_OK | MB_ICONERROR);
}

}  // namespace halvex

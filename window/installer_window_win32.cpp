#include "window/installer_window.h"

#include <commctrl.h>

#include <string>

#include "window/dpi_win32.h"
#include "window/failure_report_win32.h"
#include "window/form1_layout_win32.h"
#include "window/form1_procedure_win32.h"
#include "platform/error.h"
#include "core/failure_message.h"
#include "window/program_icon_win32.h"

namespace halvex {

namespace {

bool RegisterForm1Class(HINSTANCE instance) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  if (GetClassInfoExW(instance, Form1ClassName, &windowClass)) return true;
  // The class's icons, for the system DPI, belong to it for the program's
  // life; a window shown at another DPI makes its own.
  ProgramIcons icons = LoadProgramIcons(instance, SystemDpi());
  windowClass.lpfnWndProc = Form1Procedure;
  windowClass.hInstance = instance;
  windowClass.hIcon = icons.bigIcon.Get();
  windowClass.hIconSm = icons.smallIcon.Get();
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = Form1ClassName;
  if (!RegisterClassExW(&windowClass)) return false;
  (void)icons.bigIcon.Release();  // the class owns the icons now
  (void)icons.smallIcon.Release();
  return true;
}

// Shows `form` and runs the message loop until the window is gone.
// Returns the exit status.
int RunForm1(HWND form, int show) {
  ShowWindow(form, show);
  UpdateWindow(form);
  MSG message;
  BOOL got;
  while ((got = GetMessageW(&message, nullptr, 0, 0)) != 0) {
    if (got == -1) return ExitStatusFailed;
    // Tab, Shift+Tab, Enter and Esc go through the dialog manager.
    if (!IsWindow(form) || !IsDialogMessageW(form, &message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  return static_cast<int>(message.wParam);
}

}  // namespace

HWND CreateForm1(HINSTANCE instance, DWORD* error) {
  Form1Creation creation;
  HWND form = nullptr;
  if (RegisterForm1Class(instance)) {
    const UINT dpi = SystemDpi();
    const RECT window = WindowRectForClient(StoredClientRect(dpi), Form1Style, Form1ExStyle, dpi);
    form = CreateWindowExW(Form1ExStyle, Form1ClassName, Form1Title, Form1Style, window.left,
                           window.top, window.right - window.left, window.bottom - window.top,
                           nullptr, nullptr, instance, &creation);
    if (!form && !creation.refused) creation.error = GetLastError();
  } else {
    creation.error = GetLastError();
  }
  if (error) *error = form ? ERROR_SUCCESS : creation.error;
  return form;
}

int RunInstaller(HINSTANCE instance, int show) {
  // COM waits for the first browse (see CommonDialog).
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);

  DWORD error = ERROR_SUCCESS;
  if (const HWND form = CreateForm1(instance, &error)) return RunForm1(form, show);
  ReportFailure(nullptr, error == ERROR_SUCCESS ? std::string("Cannot open the installer window.")
                                                : PlatformSentence(SystemError(
                                                      "Cannot open the installer window", error)));
  return ExitStatusFailed;
}

}  // namespace halvex

// The blank window with, step by step, what the installer window does on
// its way to the first paint, so that the cost of each step shows:
//   STEP 1: the form's eight controls (two labels, two edit boxes, four
//           buttons), each with a font of its own;
//   STEP 2: and ole32 and shell32 loaded, COM initialised (the folder
//           dialog's needs);
//   STEP 3: and Common Controls 6 (with the manifest in
//           common_controls6.rc), initialised.
// Built once per step with -DSTEP=n. Built once more as the target for the
// installer window's time to window, the themed form window: the eight
// controls with the installer window's own three fonts, each made once
// and shared (-DFORM_FONTS=1), under Common Controls 6, and without COM,
// which the installer window loads only for its first browse
// (-DSTEP=3 -DWITH_COM=0).
#include <windows.h>

#ifndef WITH_COM
#define WITH_COM (STEP >= 2)
#endif
#ifndef FORM_FONTS
#define FORM_FONTS 0
#endif

#if WITH_COM
#include <objbase.h>
#include <shlobj.h>
#endif
#if STEP >= 3
#include <commctrl.h>
#endif

namespace {

// The installer window's fonts: MS Sans Serif at 12 and 9.75 points, and
// the system's message font.
enum FormFont { Labels, Boxes, Buttons, FormFontCount };

struct ControlRow {
  const wchar_t* windowClass;
  const wchar_t* text;
  DWORD style;
  DWORD exStyle;
  int pointSize;  // the steps' font of its own
  FormFont formFont;
};

constexpr ControlRow Controls[] = {
    {L"STATIC", L"Scilab directory", SS_LEFT, 0, 12, Labels},
    {L"EDIT", L"C:\\scilab\\scilab-2.6", WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, 10, Boxes},
    {L"BUTTON", L"...", WS_TABSTOP, 0, 8, Buttons},
    {L"STATIC", L"Halvex directory", SS_LEFT, 0, 12, Labels},
    {L"EDIT", L"C:\\scilab\\halvex", WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, 10, Boxes},
    {L"BUTTON", L"...", WS_TABSTOP, 0, 8, Buttons},
    {L"BUTTON", L"Install", WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 8, Buttons},
    {L"BUTTON", L"Cancel", WS_TABSTOP, 0, 8, Buttons},
};

HFONT SansSerifFont(int hundredthsOfPoint) {
  return CreateFontW(-MulDiv(hundredthsOfPoint, 96, 7200), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                     ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                     DEFAULT_PITCH | FF_DONTCARE, L"MS Sans Serif");
}

#if FORM_FONTS
HFONT MessageFont() {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  return CreateFontIndirectW(&metrics.lfMessageFont);
}
#endif

LRESULT CALLBACK StepWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

void CreateControls(HWND window, HINSTANCE instance) {
#if FORM_FONTS
  const HFONT formFonts[FormFontCount] = {SansSerifFont(1200), SansSerifFont(975), MessageFont()};
#endif
  int top = 10;
  for (const ControlRow& spec : Controls) {
    HWND control = CreateWindowExW(spec.exStyle, spec.windowClass, spec.text,
                                   WS_CHILD | WS_VISIBLE | spec.style, 10, top, 260, 24, window,
                                   nullptr, instance, nullptr);
#if FORM_FONTS
    const HFONT font = formFonts[spec.formFont];
#else
    const HFONT font = SansSerifFont(spec.pointSize * 100);
#endif
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    top += 28;
  }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
#if STEP >= 3
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
#endif
#if WITH_COM
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  // Never true: makes shell32 an import, loaded at start as the folder
  // dialog's DLLs are.
  if (show == -1) SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, 0, nullptr);
#endif
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = StepWindowProcedure;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = L"StepWindow";
  RegisterClassW(&windowClass);

  HWND window =
      CreateWindowExW(0, windowClass.lpszClassName, L"Step", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                      CW_USEDEFAULT, 320, 300, nullptr, nullptr, instance, nullptr);
  CreateControls(window, instance);
  ShowWindow(window, show);

  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (IsDialogMessageW(window, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
#if WITH_COM
  CoUninitialize();
#endif
  return static_cast<int>(message.wParam);
}

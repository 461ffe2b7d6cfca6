#include "installer_window.h"

#include <commctrl.h>

#include <array>
#include <cstdint>
#include <new>
#include <string>
#include <utility>

#include "accessible_name_win32.h"
#include "common_dialog_win32.h"
#include "dpi_win32.h"
#include "failure_report_win32.h"
#include "form1_controls.h"
#include "gdi_handles_win32.h"
#include "failure_message.h"
#include "install_run.h"
#include "install_settings.h"
#include "program_icon_win32.h"
#include "utf16_win32.h"
#include "wait_notice_win32.h"

namespace halvex {

namespace {

// A fixed border, not resizable; a minimize box but no maximize box.
constexpr DWORD Form1Style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr DWORD Form1ExStyle = 0;

constexpr std::size_t ControlCount = Form1Controls.size();

// The table's distinct stored fonts (the message font counts as one), in
// the order they first appear, and which of them each row uses: one font
// for each, shared by its controls, since making a font is much of the
// start-up work.
struct FontSlots {
  std::size_t count = 0;
  std::array<const StoredFont*, ControlCount> fonts{};
  std::array<std::size_t, ControlCount> slotOfRow{};
};

constexpr FontSlots FontSlotsOf(const std::array<ControlSpec, ControlCount>& controls) {
  FontSlots slots;
  for (std::size_t row = 0; row < ControlCount; ++row) {
    std::size_t slot = 0;
    while (slot < slots.count && slots.fonts[slot] != controls[row].font) ++slot;
    if (slot == slots.count) slots.fonts[slots.count++] = controls[row].font;
    slots.slotOfRow[row] = slot;
  }
  return slots;
}

constexpr FontSlots Form1FontSlots = FontSlotsOf(Form1Controls);

// One owned font for each distinct stored font, at one DPI.
using Form1Fonts = std::array<UniqueFont, Form1FontSlots.count>;

// What Form1 owns for its life: its controls and their fonts, its icons,
// the shared folder dialog, the control that has the focus while the
// window is inactive, and the exit status it ends the program with.
struct Form1State {
  std::array<HWND, ControlCount> controls{};
  Form1Fonts fonts;
  ProgramIcons icons;  // empty at the system DPI, where the class's serve
  HWND savedFocus = nullptr;
  int exitStatus = ExitStatusDone;
  CommonDialog commonDialog1;
  // A click's handler is running: an installation run (with its failure's
  // message box) or the folder dialog. Their modal loops, and the run's
  // wait for another installation, deliver further messages to the
  // window; while this is set none of them starts another handler or
  // destroys the window, so the running one always finds its state.
  bool busy = false;
  // The program is to end once the running handler has returned: after a
  // run, or when Cancel or a close came while the handler ran (a close
  // during the folder dialog waits for it; one during the lock's wait ends
  // the wait). A failed run ends the program after its message box
  // whatever was asked.
  bool ending = false;
  // While the run waits for another installation: the line that says so,
  // and what it tells of, for placing it anew at another DPI.
  HWND waitNotice = nullptr;
  std::string waitDirectory;
  std::uint32_t waitMilliseconds = 0;
  // The DPI the window is laid out for.
  UINT dpi = USER_DEFAULT_SCREEN_DPI;
};

Form1State* StateOf(HWND form) {
  return reinterpret_cast<Form1State*>(GetWindowLongPtrW(form, GWLP_USERDATA));
}

// How Form1's own creation handlers refuse the window, for CreateForm1 to
// pass on (CreateWindowExW then fails with no number of its own).
struct Form1Creation {
  bool refused = false;
  DWORD error = ERROR_SUCCESS;  // the failed call's number; none when memory ran out
};

void RefuseCreation(LPARAM createStruct, DWORD error) {
  auto* creation = static_cast<Form1Creation*>(
      reinterpret_cast<const CREATESTRUCTW*>(createStruct)->lpCreateParams);
  creation->refused = true;
  creation->error = error;
}

const wchar_t* WindowClassOf(ControlKind kind) {
  switch (kind) {
    case ControlKind::Label: return L"STATIC";
    case ControlKind::TextBox: return L"EDIT";
    case ControlKind::PushButton: return L"BUTTON";
  }
  return L"STATIC";
}

// Plain text without access keys; single-line boxes that scroll; buttons
// that are neither the default (Enter) nor the cancel (Esc) button.
DWORD StyleOf(ControlKind kind) {
  constexpr DWORD child = WS_CHILD | WS_VISIBLE;
  switch (kind) {
    case ControlKind::Label: return child | SS_LEFT | SS_NOPREFIX;
    case ControlKind::TextBox: return child | WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL;
    case ControlKind::PushButton: return child | WS_TABSTOP | BS_PUSHBUTTON;
  }
  return child;
}

DWORD ExStyleOf(ControlKind kind) { return kind == ControlKind::TextBox ? WS_EX_CLIENTEDGE : 0; }

UniqueFont CreateControlFont(const StoredFont* font, UINT dpi) {
  if (font == WindowDefaultFont) {
    const LOGFONTW message = MessageFont(dpi);
    return UniqueFont(CreateFontIndirectW(&message));
  }
  return UniqueFont(CreateFontW(-MulDiv(font->hundredthsOfPoint, static_cast<int>(dpi), 7200), 0, 0,
                                0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                                CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                                font->face));
}

// The client area in screen pixels at `dpi`, where the window opens.
RECT StoredClientRect(UINT dpi) {
  const int left = TwipsToPixels(Form1ClientLeft, dpi);
  const int top = TwipsToPixels(Form1ClientTop, dpi);
  return {left, top, left + TwipsToPixels(Form1ClientWidth, dpi),
          top + TwipsToPixels(Form1ClientHeight, dpi)};
}

// Places and sizes every control from the table, with fonts for `dpi`.
// The fonts it had go only once no control uses them.
void LayOut(HWND form, Form1State& state, UINT dpi) {
  Form1Fonts fonts;
  for (std::size_t slot = 0; slot < Form1FontSlots.count; ++slot) {
    fonts[slot] = CreateControlFont(Form1FontSlots.fonts[slot], dpi);
  }
  for (std::size_t row = 0; row < ControlCount; ++row) {
    const ControlSpec& spec = Form1Controls[row];
    const HFONT font = fonts[Form1FontSlots.slotOfRow[row]].Get();
    MoveWindow(state.controls[row], TwipsToPixels(spec.left, dpi), TwipsToPixels(spec.top, dpi),
               TwipsToPixels(spec.width, dpi), TwipsToPixels(spec.height, dpi), TRUE);
    SendMessageW(state.controls[row], WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  }
  state.fonts = std::move(fonts);
  InvalidateRect(form, nullptr, TRUE);
}

// The window's own icons, at the sizes for `dpi`, in place of the ones it
// had. At the system DPI they are the class's, loaded once at start for
// it; only another DPI makes icons of the window's own.
void SetIcons(HWND form, Form1State& state, UINT dpi) {
  ProgramIcons own;
  HICON big = reinterpret_cast<HICON>(GetClassLongPtrW(form, GCLP_HICON));
  HICON small = reinterpret_cast<HICON>(GetClassLongPtrW(form, GCLP_HICONSM));
  if (dpi != SystemDpi()) {
    own =
        LoadProgramIcons(reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(form, GWLP_HINSTANCE)), dpi);
    big = own.bigIcon.Get();
    small = own.smallIcon.Get();
  }
  SendMessageW(form, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
  SendMessageW(form, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
  // The icons it had go only once the window no longer shows them.
  state.icons = std::move(own);
}

bool CreateControls(HWND form, Form1State& state) {
  const HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(form, GWLP_HINSTANCE));
  for (const std::size_t row : Form1CreationOrder()) {
    const ControlSpec& spec = Form1Controls[row];
    const HWND control = CreateWindowExW(
        ExStyleOf(spec.kind), WindowClassOf(spec.kind), spec.text, StyleOf(spec.kind), 0, 0, 0, 0,
        form, reinterpret_cast<HMENU>(static_cast<INT_PTR>(ControlId(row))), instance, nullptr);
    if (!control) return false;
    state.controls[row] = control;
    // No limit on the length of a directory beyond the control's own.
    if (spec.kind == ControlKind::TextBox) SendMessageW(control, EM_SETLIMITTEXT, 0, 0);
    // Where that fails, a screen reader reads the caption.
    if (spec.accessibleName) SetAccessibleName(control, spec.accessibleName);
  }
  state.savedFocus = state.controls[Command1];
  return true;
}

std::wstring TextOf(HWND control) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(
      GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
  return text;
}

// Ends the program: the window goes, and the message loop returns
// `exitStatus`. Only OnCommand calls it, once no handler is running.
void Unload(HWND form, Form1State& state, int exitStatus) {
  state.exitStatus = exitStatus;
  DestroyWindow(form);
}

// The handlers of the buttons' clicks: each sets `ending` when the program
// is to end after it. A failure is shown to the user and ends the
// program. `settings` is what a failure is told about.
using ClickHandler = InstallOutcome (*)(HWND, Form1State&, InstallSettings& settings);

// The boxes' texts exactly as they stand.
InstallSettings SettingsOf(const Form1State& state) {
  InstallSettings settings;
  settings.ScilabDir = FromUtf16(TextOf(state.controls[Text1]));
  settings.HalvexDir = FromUtf16(TextOf(state.controls[Text2]));
  return settings;
}

// The wait line in its band, at the window's DPI, in the buttons' font.
void PlaceWaitNoticeOf(const Form1State& state) {
  if (!state.waitNotice) return;
  const auto font =
      reinterpret_cast<HFONT>(SendMessageW(state.controls[Command1], WM_GETFONT, 0, 0));
  PlaceWaitNotice(state.waitNotice, font, state.waitDirectory, state.waitMilliseconds, state.dpi);
}

bool CursorIsOver(HWND form) {
  POINT cursor;
  if (!GetCursorPos(&cursor)) return false;
  const HWND under = WindowFromPoint(cursor);
  return under == form || IsChild(form, under);
}

// While another installation holds the toolbox directory: the window
// says so, with the wait cursor, and keeps answering its messages between
// the run's attempts. Cancel and the close box stay usable, and end the
// wait at once; everything else is greyed.
class WindowLockWait final : public LockWait {
 public:
  WindowLockWait(HWND form, Form1State& state) : form_(form), state_(state) {}

  void Started(const std::string& directory, std::uint32_t waitMilliseconds) override {
    // The focus goes to the way out (when the window is active again, if
    // it is not now: no stealing the foreground).
    state_.savedFocus = state_.controls[Command2];
    if (GetActiveWindow() == form_) SetFocus(state_.savedFocus);
    for (const std::size_t row : {Text1, Text2, Command3, Command4, Command1}) {
      EnableWindow(state_.controls[row], FALSE);
    }
    state_.waitDirectory = directory;
    state_.waitMilliseconds = waitMilliseconds;
    state_.waitNotice = CreateWindowExW(
        0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0, 0, 0, 0, form_,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(Form1WaitNoticeId)),
        reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(form_, GWLP_HINSTANCE)), nullptr);
    PlaceWaitNoticeOf(state_);
    if (CursorIsOver(form_)) SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  }

  bool KeepWaiting() override {
    MSG message;
    while (!state_.ending && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {
        // Not ours to take: the program's loop ends on it.
        PostQuitMessage(static_cast<int>(message.wParam));
        return false;
      }
      if (!IsDialogMessageW(form_, &message)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
      }
    }
    return !state_.ending;
  }

 private:
  HWND form_;
  Form1State& state_;
};

// Install: the run, then the end of the program (also when Cancel or the
// close box ended the run's wait).
InstallOutcome Command1Click(HWND form, Form1State& state, InstallSettings& settings) {
  settings = SettingsOf(state);
  WindowLockWait wait(form, state);
  InstallServices services = SystemServices();
  services.lockWait = &wait;
  InstallOutcome outcome = RunInstall(settings, services);
  if (state.waitNotice) {
    DestroyWindow(state.waitNotice);
    state.waitNotice = nullptr;
  }
  state.ending = true;
  return outcome;
}

// Cancel: nothing written, nothing started.
InstallOutcome Command2Click(HWND, Form1State& state, InstallSettings&) {
  state.ending = true;
  return {};
}

// A browse button: the chosen folder goes into the box unchanged; a
// cancelled dialog leaves the box as the user left it.
InstallOutcome BrowseInto(HWND form, Form1State& state, std::size_t boxRow,
                          InstallSettings& settings) {
  settings = SettingsOf(state);
  bool chosen = false;
  if (Error error = state.commonDialog1.ShowOpen(form, chosen)) {
    return {InstallStep::None, std::move(error)};
  }
  if (chosen) SetWindowTextW(state.controls[boxRow], state.commonDialog1.FileName().c_str());
  return {};
}

InstallOutcome Command3Click(HWND form, Form1State& state, InstallSettings& settings) {
  return BrowseInto(form, state, Text1, settings);
}
InstallOutcome Command4Click(HWND form, Form1State& state, InstallSettings& settings) {
  return BrowseInto(form, state, Text2, settings);
}

ClickHandler ClickHandlerOf(int id) {
  switch (id - FirstControlId) {
    case Command1: return Command1Click;
    case Command2: return Command2Click;
    case Command3: return Command3Click;
    case Command4: return Command4Click;
    default: return nullptr;
  }
}

void OnCommand(HWND form, Form1State& state, int id, int code) {
  if (id == IDOK) {
    // Enter, from the dialog manager, since no button is the default one:
    // it presses the focused button, and does nothing in a box.
    const HWND focus = GetFocus();
    for (std::size_t row = 0; row < ControlCount; ++row) {
      if (state.controls[row] == focus && Form1Controls[row].kind == ControlKind::PushButton) {
        // The click may end the program: the state is gone afterwards.
        SendMessageW(form, WM_COMMAND, MAKEWPARAM(ControlId(row), BN_CLICKED),
                     reinterpret_cast<LPARAM>(focus));
        return;
      }
    }
    return;
  }
  // IDCANCEL (Esc) does nothing: no button is the cancel button.
  if (code != BN_CLICKED) return;
  const ClickHandler handler = ClickHandlerOf(id);
  if (!handler) return;
  if (state.busy) {
    // Delivered by a running handler's modal loop or wait: one run per
    // window, one folder dialog at a time, and Cancel is kept for when the
    // handler returns (at once, during the lock's wait).
    if (handler == Command2Click) state.ending = true;
    return;
  }
  state.busy = true;
  InstallSettings settings;
  if (const InstallOutcome outcome = handler(form, state, settings)) {
    // Shown until the user dismisses it, whatever comes meanwhile, and
    // always reported in the exit status.
    ReportFailure(form, JoinedParagraphs(FailureMessage(outcome, settings)));
    Unload(form, state, ExitStatusFailed);
    return;
  }
  state.busy = false;
  if (state.ending) Unload(form, state, ExitStatusDone);
}

LRESULT CALLBACK Form1Procedure(HWND form, UINT message, WPARAM wParam, LPARAM lParam) {
  Form1State* state = StateOf(form);
  switch (message) {
    case WM_NCCREATE: {
      state = new (std::nothrow) Form1State;
      if (!state) {
        RefuseCreation(lParam, ERROR_SUCCESS);
        return FALSE;
      }
      SetWindowLongPtrW(form, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state));
      break;
    }
    case WM_CREATE: {
      if (!CreateControls(form, *state)) {
        RefuseCreation(lParam, GetLastError());
        return -1;
      }
      const UINT dpi = DpiOfWindow(form);
      if (dpi != SystemDpi()) {
        // Opened on a monitor of another DPI than the one it was sized for.
        const RECT window =
            WindowRectForClient(StoredClientRect(dpi), Form1Style, Form1ExStyle, dpi);
        SetWindowPos(form, nullptr, window.left, window.top, window.right - window.left,
                     window.bottom - window.top, SWP_NOZORDER | SWP_NOACTIVATE);
      }
      LayOut(form, *state, dpi);
      state->dpi = dpi;
      SetIcons(form, *state, dpi);
      return 0;
    }
    case WM_COMMAND:
      if (state) OnCommand(form, *state, LOWORD(wParam), HIWORD(wParam));
      return 0;
    case WM_CLOSE:
      // The close box, Alt+F4: at once when nothing runs, else as Cancel.
      if (state && state->busy) {
        state->ending = true;
        return 0;
      }
      break;
    case WM_SETCURSOR:
      // The wait cursor over the waiting window, but for its way out.
      if (state && state->waitNotice && LOWORD(lParam) == HTCLIENT &&
          reinterpret_cast<HWND>(wParam) != state->controls[Command2]) {
        SetCursor(LoadCursorW(nullptr, IDC_WAIT));
        return TRUE;
      }
      break;
    case WM_ACTIVATE:
      // The focus stays where the user left it while another window is
      // active.
      if (!state) break;
      if (LOWORD(wParam) == WA_INACTIVE) {
        const HWND focus = GetFocus();
        if (focus && IsChild(form, focus)) state->savedFocus = focus;
      } else if (!HIWORD(wParam) && state->savedFocus) {
        SetFocus(state->savedFocus);
      }
      return 0;
    case WM_SETFOCUS:
      if (state && state->savedFocus) SetFocus(state->savedFocus);
      return 0;
    case WM_DPICHANGED: {
      if (!state) break;
      const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
      SetWindowPos(form, nullptr, suggested->left, suggested->top,
                   suggested->right - suggested->left, suggested->bottom - suggested->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      LayOut(form, *state, HIWORD(wParam));
      state->dpi = HIWORD(wParam);
      PlaceWaitNoticeOf(*state);
      SetIcons(form, *state, HIWORD(wParam));
      return 0;
    }
    case WM_DESTROY: PostQuitMessage(state ? state->exitStatus : ExitStatusDone); return 0;
    case WM_NCDESTROY:
      if (state) {
        // The fonts and icons go with the state, after the controls.
        SetWindowLongPtrW(form, GWLP_USERDATA, 0);
        delete state;
      }
      break;
    default: break;
  }
  return DefWindowProcW(form, message, wParam, lParam);
}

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

#include "window/form1_procedure_win32.h"

#include <new>
#include <utility>
#include <string>

#include "window/dpi_win32.h"
#include "core/failure_message.h"
#include "window/failure_report_win32.h"
#include "window/form1_clicks_win32.h"
#include "window/form1_controls.h"
#include "window/form1_layout_win32.h"
#include "window/form1_state_win32.h"
#include "window/installer_window.h"
#include "window/window_lock_wait_win32.h"

namespace halvex {

namespace {

void RefuseCreation(const CREATESTRUCTW* create, DWORD error) {
  auto* creation = static_cast<Form1Creation*>(create->lpCreateParams);
  creation->refused = true;
  creation->error = error;
}

// Ends the program: the window goes, and the message loop returns
// `exitStatus`. Only OnCommand calls it, once no handler is running.
void Unload(HWND form, Form1State& state, int exitStatus) {
  state.exitStatus = exitStatus;
  DestroyWindow(form);
}

// Moves and sizes the window to `rectangle`, in screen pixels, leaving
// its place in the z-order and which window is active as they are.
void PlaceWindow(HWND form, const RECT& rectangle) {
  SetWindowPos(form, nullptr, rectangle.left, rectangle.top, rectangle.right - rectangle.left,
               rectangle.bottom - rectangle.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Lays everything in the window out for `dpi`: the controls, the wait
// line where there is one, the icons. The fonts and icons they had go
// only once nothing uses them: the wait line has one of the old fonts
// until it is placed anew.
void LayOutAt(HWND form, Form1State& state, UINT dpi) {
  const Form1Fonts oldFonts = std::move(state.fonts);
  LayOut(form, state.controls, dpi, state.fonts);
  state.dpi = dpi;
  PlaceWaitNoticeOf(state);
  SetIcons(form, dpi, state.icons);
}

// The state comes first, before any other message.
BOOL OnNcCreate(HWND form, const CREATESTRUCTW* create) {
  // Value-initialised: zeroed in one fill, then the few members that
  // start otherwise set, rather than a store for each zero.
  auto* state = new (std::nothrow) Form1State();
  if (!state) {
    RefuseCreation(create, ERROR_SUCCESS);
    return FALSE;
  }
  SetWindowLongPtrW(form, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state));
  return TRUE;
}

// The controls, laid out for the DPI of the monitor the window opens on,
// with the focus to go to Install.
BOOL OnCreate(HWND form, Form1State& state, const CREATESTRUCTW* create) {
  const UINT dpi = DpiOfWindow(form);
  if (!CreateControls(form, dpi, state.controls, state.fonts)) {
    RefuseCreation(create, GetLastError());
    return FALSE;
  }
  state.dpi = dpi;
  state.savedFocus = state.controls[InstallButton];
  if (dpi != SystemDpi()) {
    // At the system DPI the class's icons serve (see ShownIcon): setting
    // a window's icons makes Wine's X driver build both anew, each time.
    // Set before the move: a move onto a monitor of another DPI lays out
    // everything anew, the icons too, from within it.
    SetIcons(form, dpi, state.icons);
    // Opened on a monitor of another DPI than the one it was sized for.
    PlaceWindow(form, WindowRectForClient(StoredClientRect(dpi), Form1Style, Form1ExStyle, dpi));
  }
  return TRUE;
}

// Enter, from the dialog manager, since no button is the default one: it
// presses the focused button, and does nothing in a box.
void OnEnter(HWND form, const Form1State& state) {
  const HWND focus = GetFocus();
  for (std::size_t row = 0; row < ControlCount; ++row) {
    if (state.controls[row] == focus && Form1BuiltControls[row].kind == ControlKind::PushButton) {
      // The click may end the program: the state is gone afterwards.
      SendMessageW(form, WM_COMMAND, MAKEWPARAM(ControlId(row), BN_CLICKED),
                   reinterpret_cast<LPARAM>(focus));
      return;
    }
  }
}

// A button's click runs its handler, one at a time; a failure is shown
// until the user dismisses it, whatever comes meanwhile, and ends the
// program.
void OnCommand(HWND form, Form1State& state, int id, UINT code) {
  if (id == IDOK) return OnEnter(form, state);
  // IDCANCEL (Esc) does nothing: no button is the cancel button.
  if (code != BN_CLICKED || id < FirstControlId) return;
  const auto row = static_cast<std::size_t>(id - FirstControlId);
  const ClickHandler handler = ClickHandlerOf(row);
  if (!handler) return;
  if (state.busy) {
    // Delivered by a running handler's modal loop or wait: one run per
    // window, one folder dialog at a time, and Cancel is kept for when the
    // handler returns (at once, during the lock's wait).
    if (row == CancelButton) state.ending = true;
    return;
  }
  state.busy = true;
  int exitStatus = ExitStatusDone;
  if (const InstallOutcome outcome = handler(form, state); outcome.Failed()) {
    ReportFailure(form, JoinedParagraphs(FailureMessage(outcome)));
    // Always reported in the exit status.
    exitStatus = ExitStatusFailed;
    state.ending = true;
  }
  state.busy = false;
  if (state.ending) Unload(form, state, exitStatus);
}

// The close box, Alt+F4: at once when nothing runs, else as Cancel.
// False: the window stays (for now).
bool OnClose(Form1State& state) {
  if (!state.busy) return true;
  state.ending = true;
  return false;
}

// The wait cursor over the waiting window, but for its way out. False:
// the usual cursor.
bool OnSetCursor(const Form1State& state, HWND under, UINT hitTest) {
  if (!state.waitNotice || hitTest != HTCLIENT || under == state.controls[CancelButton]) {
    return false;
  }
  ShowWaitCursor();
  return true;
}

// The focus stays where the user left it while another window is active.
void OnActivate(HWND form, Form1State& state, UINT activation, bool minimized) {
  if (activation == WA_INACTIVE) {
    const HWND focus = GetFocus();
    if (focus && IsChild(form, focus)) state.savedFocus = focus;
  } else if (!minimized && state.savedFocus) {
    SetFocus(state.savedFocus);
  }
}

void OnSetFocus(const Form1State& state) {
  if (state.savedFocus) SetFocus(state.savedFocus);
}

// Moved to a monitor of another DPI: the window takes the rectangle
// Windows suggests, and everything in it is laid out anew, the wait line
// too.
void OnDpiChanged(HWND form, Form1State& state, UINT dpi, const RECT& suggested) {
  PlaceWindow(form, suggested);
  LayOutAt(form, state, dpi);
}

void OnDestroy(const Form1State* state) {
  PostQuitMessage(state ? state->exitStatus : ExitStatusDone);
}

// The fonts and icons go with the state, after the controls.
void OnNcDestroy(HWND form, Form1State* state) {
  SetWindowLongPtrW(form, GWLP_USERDATA, 0);
  delete state;
}

}  // namespace

LRESULT CALLBACK Form1Procedure(HWND form, UINT message, WPARAM wParam, LPARAM lParam) {
  Form1State* const state = StateOf(form);
  // Without a state (WM_GETMINMAXINFO comes before WM_NCCREATE makes it,
  // WM_NCDESTROY after a refused one) the system answers; WM_DESTROY
  // still ends the program.
  if (!state && message != WM_NCCREATE && message != WM_DESTROY) {
    return DefWindowProcW(form, message, wParam, lParam);
  }
  const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
  switch (message) {
    case WM_NCCREATE:
      if (!OnNcCreate(form, create)) return FALSE;
      break;
    case WM_CREATE: return OnCreate(form, *state, create) ? 0 : -1;
    case WM_COMMAND: OnCommand(form, *state, LOWORD(wParam), HIWORD(wParam)); return 0;
    case WM_CLOSE:
      if (!OnClose(*state)) return 0;
      break;
    case WM_SETCURSOR:
      if (OnSetCursor(*state, reinterpret_cast<HWND>(wParam), LOWORD(lParam))) return TRUE;
      break;
    case WM_ACTIVATE: OnActivate(form, *state, LOWORD(wParam), HIWORD(wParam) != 0); return 0;
    case WM_SETFOCUS: OnSetFocus(*state); return 0;
    case WM_GETICON: return reinterpret_cast<LRESULT>(ShownIcon(form, wParam, lParam));
    case WM_DPICHANGED:
      OnDpiChanged(form, *state, HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
      return 0;
    case WM_DESTROY: OnDestroy(state); return 0;
    case WM_NCDESTROY: OnNcDestroy(form, state); break;
    default: break;
  }
  return DefWindowProcW(form, message, wParam, lParam);
}

}  // namespace halvex

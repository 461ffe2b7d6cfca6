#include "window/window_lock_wait_win32.h"

#include "window/form1_controls.h"
#include "window/form1_layout_win32.h"
#include "window/installer_window.h"
#include "window/wait_notice_win32.h"

namespace halvex {

namespace {

bool CursorIsOver(HWND form) {
  POINT cursor;
  if (!GetCursorPos(&cursor)) return false;
  const HWND under = WindowFromPoint(cursor);
  return under == form || IsChild(form, under);
}

}  // namespace

WindowLockWait::~WindowLockWait() {
  if (state_.waitNotice) {
    DestroyWindow(state_.waitNotice);
    state_.waitNotice = nullptr;
  }
}

void WindowLockWait::Started(const std::string& directory, std::uint32_t waitMilliseconds) {
  // The focus goes to the way out (when the window is active again, if it
  // is not now: no stealing the foreground).
  state_.savedFocus = state_.controls[CancelButton];
  if (GetActiveWindow() == form_) SetFocus(state_.savedFocus);
  for (const std::size_t row : {ScilabDirectoryBox, HalvexDirectoryBox, ScilabBrowseButton,
                                HalvexBrowseButton, InstallButton}) {
    EnableWindow(state_.controls[row], FALSE);
  }
  state_.waitDirectory = directory;
  state_.waitRoot = root_;
  state_.waitMilliseconds = waitMilliseconds;
  // A label as the table's are: plain text without access keys.
  state_.waitNotice = CreateControl(form_, ControlKind::Label, L"", Form1WaitNoticeId);
  PlaceWaitNoticeOf(state_);
  if (CursorIsOver(form_)) ShowWaitCursor();
}

bool WindowLockWait::KeepWaiting() {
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

void ShowWaitCursor() { SetCursor(LoadCursorW(nullptr, IDC_WAIT)); }

void PlaceWaitNoticeOf(const Form1State& state) {
  if (!state.waitNotice) return;
  const HFONT font = state.fonts[Form1FontSlots.slotOfRow[InstallButton]].Get();
  PlaceWaitNotice(state.waitNotice, font, state.waitDirectory, state.waitRoot,
                  state.waitMilliseconds, state.dpi);
}

}  // namespace halvex

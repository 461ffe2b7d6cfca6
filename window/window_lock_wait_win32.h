#pragma once

// Form1 while its installation run waits for another installation into
// the same toolbox directory.
#include <windows.h>

#include <cstdint>
#include <string>

#include "window/form1_state_win32.h"
#include "core/install_lock.h"

namespace halvex {

// The window says so, with the wait cursor, and keeps answering its
// messages between the run's attempts. Cancel and the close box stay
// usable, and end the wait at once; everything else is greyed. The line
// goes with this object, when the run is over.
class WindowLockWait final : public LockWait {
 public:
  // `root` names an empty directory (InstallServices::currentRoot).
  WindowLockWait(HWND form, Form1State& state, const std::string& root)
      : form_(form), state_(state), root_(root) {}
  ~WindowLockWait() override;
  WindowLockWait(const WindowLockWait&) = delete;
  WindowLockWait& operator=(const WindowLockWait&) = delete;

  void Started(const std::string& directory, std::uint32_t waitMilliseconds) override;
  bool KeepWaiting() override;

 private:
  HWND form_;
  Form1State& state_;
  const std::string& root_;
};

// The wait cursor, now: the window's answer to WM_SETCURSOR while it waits.
void ShowWaitCursor();

// The wait line, if the window shows one, in its band at the window's
// DPI, in the buttons' font: when the wait starts and after a DPI change.
void PlaceWaitNoticeOf(const Form1State& state);

}  // namespace halvex

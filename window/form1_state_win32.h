#pragma once

// What Form1 owns for its life, kept in the window's user data from its
// first message to its last.
#include <windows.h>

#include <cstdint>
#include <string>

#include "window/common_dialog_win32.h"
#include "window/form1_layout_win32.h"
#include "window/installer_window.h"
#include "window/program_icon_win32.h"

namespace halvex {

// Its controls and their fonts, its icons, the shared folder dialog, the
// control that has the focus while the window is inactive, and the exit
// status it ends the program with.
struct Form1State {
  Form1ControlHandles controls{};
  Form1Fonts fonts;
  ProgramIcons icons;  // empty at the system DPI, where the class's serve
  // The DPI the window is laid out for.
  UINT dpi = USER_DEFAULT_SCREEN_DPI;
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
  std::uint32_t waitMilliseconds = 0;
  std::string waitDirectory;
  std::string waitRoot;  // what names an empty waitDirectory
};

// Null before WM_NCCREATE has made it and after WM_NCDESTROY.
inline Form1State* StateOf(HWND form) {
  return reinterpret_cast<Form1State*>(GetWindowLongPtrW(form, GWLP_USERDATA));
}

}  // namespace halvex

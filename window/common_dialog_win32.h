#pragma once

#include <windows.h>

#include <string>

#include "platform/error.h"

namespace halvex {

// CommonDialog1: the one folder dialog of the window, shared by both
// browse buttons for the window's whole life. It shows the system's common
// item dialog, modal to its owner, in its folder-picking mode, with no
// title or filter of its own. It keeps the last folder chosen, and each
// later use opens there; before the first choice the system picks where.
// Its first use loads ole32 and shell32 from System32 and initialises COM
// on the window's thread; the program starts without them.
class CommonDialog {
 public:
  // True when a folder was chosen (FileName() then holds its path), false
  // when the user cancelled. Any other failure is returned with the HRESULT
  // as its number.
  Result<bool> ShowOpen(HWND owner);

  // The path of the last folder chosen; empty before the first choice.
  const std::wstring& FileName() const { return fileName_; }

 private:
  std::wstring fileName_;
};

}  // namespace halvex

#include <windows.h>
#include <tlhelp32.h>

#include "handles_win32.h"
#include "program_start.h"

namespace halvex::console {

namespace {

// The id of the process that started this one, or 0 when the system
// cannot say (a snapshot's "none" is INVALID_HANDLE_VALUE, as a file's).
// (The parent may have ended and its id been reused: the shell
// lives on while the desktop does, so a match still means the shell.)
DWORD ParentProcessId() {
  const UniqueFileHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return 0;
  const DWORD self = GetCurrentProcessId();
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot.Get(), &entry); more;
       more = Process32NextW(snapshot.Get(), &entry)) {
    if (entry.th32ProcessID == self) return entry.th32ParentProcessID;
  }
  return 0;
}

DWORD ShellProcessId() {
  const HWND shell = GetShellWindow();
  DWORD process = 0;
  if (shell) GetWindowThreadProcessId(shell, &process);
  return process;
}

class Win32ProgramStart final : public ProgramStart {
 public:
  bool ByTheDesktopShell() override {
    return IsChildOfTheShell(ParentProcessId(), ShellProcessId());
  }

  void WaitForEnter() override {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    wchar_t typed[64];
    DWORD read = 0;
    // Line input: each read returns once Enter is pressed.
    while (ReadConsoleW(input, typed, 64, &read, nullptr) && read > 0) {
      if (typed[read - 1] == L'\n' || typed[read - 1] == L'\r') return;
    }
  }
};

}  // namespace

ProgramStart& SystemProgramStart() {
  static Win32ProgramStart start;
  return start;
}

}  // namespace halvex::console

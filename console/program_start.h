#pragma once

#include <cstdint>

namespace halvex::console {

// How the program was started, as far as it decides what a run without
// arguments does; tests put their own in place.
class ProgramStart {
 public:
  virtual ~ProgramStart() = default;

  // Whether the desktop shell itself started it (a double-click in
  // Explorer), and nothing else: not a script, a terminal, "start", a
  // scheduled task, a service or PowerShell's Start-Process. Never on
  // POSIX.
  virtual bool ByTheDesktopShell() = 0;
  // Waits until the user presses Enter on the console.
  virtual void WaitForEnter() = 0;
};

// The system's answer: on Windows, whether the parent process is the one
// that owns the shell's window (GetShellWindow).
ProgramStart& SystemProgramStart();

// That decision, from the two process ids the system gives (0: none, or
// not known): a desktop without a shell window has no shell to start
// anything.
bool IsChildOfTheShell(std::uint32_t parentProcessId, std::uint32_t shellProcessId);

}  // namespace halvex::console

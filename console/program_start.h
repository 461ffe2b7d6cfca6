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

// The shell-window half of that decision, from the two process ids the
// system gives (0: none, or not known): a desktop without a shell window
// has no shell to start anything.
bool IsChildOfTheShell(std::uint32_t parentProcessId, std::uint32_t shellProcessId);

// The system's answer: on Windows, whether Explorer started it
// (StartedByExplorer over what the system says of the parent).
ProgramStart& SystemProgramStart();

// What the system says of how this process was started.
struct StartFacts {
  std::uint32_t parentProcessId = 0;  // 0: none, or not known
  // The process that owns the desktop's shell window (GetShellWindow);
  // 0 where there is none.
  std::uint32_t shellProcessId = 0;
  // The parent's image is the Windows folder's explorer.exe, by its full
  // path, compared without case.
  bool parentIsExplorer = false;
  // The parent was created before this process: a parent that has ended
  // and whose id another process now has was created after it.
  bool parentCreatedBefore = false;
  // This process is alone on a console of its own, as Explorer starts a
  // console program; a terminal's or a script's console has others.
  bool aloneOnItsConsole = false;
};

// Whether that is a double-click in Explorer: a parent, created before
// this process, that is either the shell window's owner or explorer.exe
// (a folder window that Explorer runs in a process of its own does not
// own the shell window), and a console of this process's own. Anything
// else (a script, a terminal, "start /wait", a scheduled task, a service,
// Start-Process, another file manager) is not.
bool StartedByExplorer(const StartFacts& facts);

// A start decided by StartedByExplorer over the facts Facts gives when
// asked: the system's gathers them from the system; tests give their own.
class ProgramStartFromFacts : public ProgramStart {
 public:
  bool ByTheDesktopShell() override { return StartedByExplorer(Facts()); }
  virtual StartFacts Facts() = 0;
};

}  // namespace halvex::console

#pragma once

// What to do with the lock file's name, from what the system showed of it:
// decided apart from the calls, so that the answers only a real Windows
// gives (a deletion that waits for another handle) can be tried.
#include <windows.h>

#include "platform/lock_files.h"
#include "platform/win32/passing_denial_win32.h"

namespace halvex {

// What the name showed after CreateFileW(CREATE_NEW) failed.
struct LockNameSeen {
  DWORD createError = ERROR_SUCCESS;
  NameSeen name;       // attributes, or the listing where they cannot be read
  ULONGLONG size = 0;  // with readable attributes
};

enum class LockStep {
  Open,      // an empty plain file: open it as the lock
  Held,      // someone holds it, or will have let go of it in a moment
  Again,     // it went away meanwhile: try to make it again
  InTheWay,  // not a lock file: `obstacle` says what it is
  Failed,    // `error` says why
};

struct LockDecision {
  LockStep step;
  LockObstacle obstacle = LockObstacle::None;
  DWORD error = ERROR_SUCCESS;
};

// What has the lock file's name but is no lock file of an installation, or
// None for an empty, plain, writable file, which is one.
LockObstacle LockObstacleOf(DWORD attributes, ULONGLONG size);

// Before the name is opened.
LockDecision DecideLockName(const LockNameSeen& seen);
// After opening the existing name failed with `openError`; `afterwards`
// is how the name looked then.
LockDecision DecideLockOpen(DWORD openError, const NameSeen& afterwards);

}  // namespace halvex

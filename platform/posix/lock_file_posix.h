#pragma once

// The POSIX lock file's attempt with two moments at which a test may
// change what has the lock file's name, as another process could at any
// time: one attempt must never follow a link put there, nor keep a lock
// on a file that lost the name.
#include <memory>
#include <string>

#include "platform/lock_files.h"

namespace halvex {

struct LockAttemptHooks {
  void* context = nullptr;
  // After the name was looked at, before the file found there is opened.
  void (*beforeOpen)(void* context) = nullptr;
  // After the opened file is locked, before the name is looked at again.
  void (*beforeRecheck)(void* context) = nullptr;
};

// SystemLockFiles().TryLock, calling the hooks given at their moments.
Result<std::unique_ptr<OurLock>> TryLockFileWithHooks(HeldDirectory& directory,
                                                      const std::string& name,
                                                      const LockAttemptHooks& hooks);

}  // namespace halvex

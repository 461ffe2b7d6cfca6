#pragma once

#include "core/install_lock.h"
#include "core/install_run.h"

namespace halvex {

// A toolbox directory that could not be opened, or whose lock could not
// be made or opened there, as the run reports it: where the directory
// itself is missing or a file, the run fails as writing the make include
// file would, with the same number and description; elsewhere as the lock
// file, the first thing the run makes there. Both are told at the lock's
// step, before which nothing is written, with what was at the directory.
InstallOutcome DirectoryFailure(Error&& error, const InstallSettings& settings, FileSystem& files);

// A lock that could not be taken, as the run reports it; none where it was.
InstallOutcome LockFailure(const InstallLock& lock, const InstallSettings& settings,
                           FileSystem& files);

}  // namespace halvex

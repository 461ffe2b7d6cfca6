#pragma once

#include <cstdint>

#include "errors.h"
#include "file_system.h"
#include "install_lock.h"
#include "install_settings.h"

namespace halvex {

// The services a run uses; tests and the benchmark put their own in place.
struct InstallServices {
  FileSystem& files;
  Error (*launchBuild)();
  // How long a run waits while another installation into the same
  // directory goes on.
  std::uint32_t lockWaitMilliseconds = DefaultLockWaitMilliseconds;
};

InstallServices SystemServices();

// One installation: checks both directories, takes the toolbox directory's
// InstallLock (waiting while another installation holds it), removes what
// killed runs left there, writes the make include file, then the loader
// script, then starts the build, strictly in that order, and lets go of
// the lock. The first failure ends the run and is returned, marked with the
// step it stopped; what was written before it stays, and nothing after it
// happens. A lock that cannot be taken fails the run as its first file
// would: nothing is written.
Error RunInstall(const InstallSettings& settings);
Error RunInstall(const InstallSettings& settings, const InstallServices& services);

}  // namespace halvex

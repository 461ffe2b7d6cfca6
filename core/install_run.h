#pragma once

#include "errors.h"
#include "file_system.h"
#include "install_settings.h"

namespace halvex {

// The services a run uses; tests and the benchmark put their own in place.
struct InstallServices {
  FileSystem& files;
  Error (*launchBuild)();
};

InstallServices SystemServices();

// One installation: checks both directories, writes the make include file,
// then the loader script, then starts the build, strictly in that order.
// The first failure ends the run and is returned, marked with the step it
// stopped; what was written before it stays, and nothing after it happens.
Error RunInstall(const InstallSettings& settings);
Error RunInstall(const InstallSettings& settings, const InstallServices& services);

}  // namespace halvex

#pragma once

#include "build_launch.h"
#include "file_system.h"
#include "install_settings.h"

namespace halvex {

// The services a run uses; tests and the benchmark put their own in place.
struct InstallServices {
  FileSystem& files;
  void (*launchBuild)();
};

InstallServices SystemServices();

// One installation: checks both directories, writes the make include file,
// then the loader script, then starts the build, strictly in that order.
// The first failure ends the run and reaches the caller as an InstallError;
// what was written before it stays, and nothing after it happens.
void RunInstall(const InstallSettings& settings);
void RunInstall(const InstallSettings& settings, const InstallServices& services);

}  // namespace halvex

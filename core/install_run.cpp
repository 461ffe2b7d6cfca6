#include "install_run.h"

#include "directory_check.h"
#include "loader_script.h"
#include "path_incl.h"

namespace halvex {

InstallServices SystemServices() { return {SystemFileSystem(), LaunchBuild}; }

void RunInstall(const InstallSettings& settings) { RunInstall(settings, SystemServices()); }

void RunInstall(const InstallSettings& settings, const InstallServices& services) {
  CheckDirectories(settings);
  WritePathIncl(settings, services.files);
  WriteLoaderScript(settings, services.files);
  services.launchBuild();
}

}  // namespace halvex

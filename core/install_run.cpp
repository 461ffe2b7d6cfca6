#include "install_run.h"

#include "build_launch.h"
#include "directory_check.h"
#include "loader_script.h"
#include "path_incl.h"

namespace halvex {

InstallServices SystemServices() { return {SystemFileSystem(), LaunchBuild}; }

Error RunInstall(const InstallSettings& settings) { return RunInstall(settings, SystemServices()); }

Error RunInstall(const InstallSettings& settings, const InstallServices& services) {
  if (Error error = CheckDirectories(settings)) {
    return std::move(error).During(InstallStep::CheckDirectories);
  }
  if (Error error = WritePathIncl(settings, services.files)) {
    return std::move(error).During(InstallStep::PathIncl);
  }
  if (Error error = WriteLoaderScript(settings, services.files)) {
    return std::move(error).During(InstallStep::LoaderScript);
  }
  if (Error error = services.launchBuild()) return std::move(error).During(InstallStep::Build);
  return {};
}

}  // namespace halvex

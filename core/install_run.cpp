#include "install_run.h"

#include "directory_check.h"
#include "install_error.h"
#include "leftover_files.h"
#include "loader_script.h"
#include "path_incl.h"
#include "system_error.h"

namespace halvex {

namespace {

// The lock file is the first file the run creates: where it cannot be
// made (a missing, read-only or full directory), the run fails as writing
// the make include file would, with the same number and description.
void CheckLockTaken(const InstallLock& lock, const InstallSettings& settings) {
  switch (lock.Status()) {
    case LockStatus::Taken:
      return;
    case LockStatus::Held:
      throw InstallError("Another installation into \"" + settings.HalvexDir +
                         "\" is running; try again when it has finished.");
    case LockStatus::Failed:
      ThrowSystemError("Cannot write \"" + PathInclPath(settings) + "\"", lock.ErrorNumber());
  }
}

}  // namespace

InstallServices SystemServices() { return {SystemFileSystem(), LaunchBuild}; }

void RunInstall(const InstallSettings& settings) { RunInstall(settings, SystemServices()); }

void RunInstall(const InstallSettings& settings, const InstallServices& services) {
  CheckDirectories(settings);
  const InstallLock lock(settings.HalvexDir, services.lockWaitMilliseconds);
  CheckLockTaken(lock, settings);
  RemoveLeftovers(settings.HalvexDir, services.files);
  WritePathIncl(settings, services.files);
  WriteLoaderScript(settings, services.files);
  services.launchBuild();
}

}  // namespace halvex

#include "install_run.h"

#include "build_launch.h"
#include "directory_check.h"
#include "failure_message.h"
#include "loader_script.h"
#include "path_incl.h"
#include "temporary_name.h"

namespace halvex {

namespace {

// The lock file is the first file the run creates: where it cannot be
// made (a missing, read-only or full directory), the run fails as writing
// the make include file would, with the same number and description.
Error LockError(const InstallLock& lock, const InstallSettings& settings) {
  switch (lock.Status()) {
    case LockStatus::Taken:
      return {};
    case LockStatus::Held:
      return Error::Refusal("Another installation into \"" +
                            ShortenedInTheMiddle(settings.HalvexDir) +
                            "\" is running; try again when it has finished. Nothing was written.");
    case LockStatus::Failed:
      break;
  }
  return Error(lock.Failure()).Doing("Cannot write \"" + PathInclPath(settings) + "\"");
}

// Removes what runs killed while writing left in `directory`: temporary
// files beside the make include file and the loader script, named exactly
// as the writer names them. Best effort: one that cannot be removed stays
// and fails nothing, and so does a directory that cannot be listed. Only a
// run that holds the directory's lock may do it, or it could take a live
// run's temporary file away.
void RemoveLeftovers(const std::string& directory, FileSystem& files) {
  std::vector<std::string> names;
  if (DirectoryNames(directory, names)) return;
  for (const std::string& name : names) {
    if (IsTemporaryNameOf(name, PathInclName) || IsTemporaryNameOf(name, LoaderScriptName)) {
      files.Remove(FilePathIn(directory, name));
    }
  }
}

}  // namespace

InstallServices SystemServices() { return {SystemFileSystem(), LaunchBuild}; }

Error RunInstall(const InstallSettings& settings) { return RunInstall(settings, SystemServices()); }

Error RunInstall(const InstallSettings& settings, const InstallServices& services) {
  if (Error error = CheckDirectories(settings)) {
    return std::move(error).During(InstallStep::CheckDirectories);
  }
  const InstallLock lock(settings.HalvexDir, services.lockWaitMilliseconds);
  if (Error error = LockError(lock, settings)) return std::move(error).During(InstallStep::PathIncl);
  RemoveLeftovers(settings.HalvexDir, services.files);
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

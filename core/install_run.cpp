#include "install_run.h"

#include "directory_check.h"
#include "loader_script.h"
#include "path_incl.h"
#include "shortened_text.h"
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
  if (files.ListDirectory(directory, names)) return;
  for (const std::string& name : names) {
    if (IsTemporaryNameOf(name, PathInclName) || IsTemporaryNameOf(name, LoaderScriptName)) {
      files.Remove(FilePathIn(directory, name));
    }
  }
}

InstallOutcome Failed(InstallStep step, Error error) { return {step, std::move(error)}; }

}  // namespace

InstallServices SystemServices() { return {SystemFileSystem(), SystemProcessLauncher()}; }

Error LaunchBuild(ProcessLauncher& launcher) { return launcher.StartMaximized(BuildCommand); }

InstallOutcome RunInstall(const InstallSettings& settings) {
  return RunInstall(settings, SystemServices());
}

InstallOutcome RunInstall(const InstallSettings& settings, const InstallServices& services) {
  if (Error error = CheckDirectories(settings)) {
    return Failed(InstallStep::CheckDirectories, std::move(error));
  }
  const InstallLock lock(settings.HalvexDir, services.lockWaitMilliseconds, services.files,
                         services.lockWait);
  if (lock.Abandoned()) return {InstallStep::None, {}, true};
  if (Error error = LockError(lock, settings)) return Failed(InstallStep::PathIncl, std::move(error));
  RemoveLeftovers(settings.HalvexDir, services.files);
  if (Error error = WritePathIncl(settings, services.files)) {
    return Failed(InstallStep::PathIncl, std::move(error));
  }
  if (Error error = WriteLoaderScript(settings, services.files)) {
    return Failed(InstallStep::LoaderScript, std::move(error));
  }
  if (Error error = LaunchBuild(services.launcher)) {
    return Failed(InstallStep::Build, std::move(error));
  }
  return {};
}

}  // namespace halvex

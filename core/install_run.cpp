#include "install_run.h"

#include "directory_check.h"
#include "loader_script.h"
#include "path_incl.h"
#include "shortened_text.h"
#include "temporary_name.h"

namespace halvex {

namespace {

// A lock that could not be taken, as the run reports it. Where the
// toolbox directory itself is missing or a file, the lock file is not the
// cause: the run fails as writing the make include file would, with the
// same number and description. Anything else names the lock file.
InstallOutcome LockFailure(const InstallLock& lock, const InstallSettings& settings,
                           FileSystem& files) {
  const std::string lockPath = FilePathIn(settings.HalvexDir, InstallLockName);
  switch (lock.Status()) {
    case LockStatus::Taken: return {};
    case LockStatus::Held:
      return {
          InstallStep::Lock,
          Error::Refusal("Another installation into \"" + ShortenedInTheMiddle(settings.HalvexDir) +
                         "\" is running; try again when it has finished. Nothing was "
                         "written.")};
    case LockStatus::InTheWay:
      return {InstallStep::Lock,
              Error::Refusal("\"" + ShortenedInTheMiddle(lockPath) + "\" is " +
                             lock.Failure().Action() +
                             ", where the installer keeps the lock file that stops two "
                             "installations at once; it was left as it is. Move or rename it, "
                             "then install again. Nothing was written.")};
    case LockStatus::Failed: break;
  }
  if (files.KindOf(ToolboxDirectoryOf(settings)) != PathKind::Directory) {
    return {InstallStep::PathIncl,
            Error(lock.Failure()).Doing("Cannot write \"" + PathInclPath(settings) + "\"")};
  }
  return {InstallStep::Lock, Error(lock.Failure()).Doing("Cannot lock \"" + lockPath + "\"")};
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

std::string ToolboxDirectoryOf(const InstallSettings& settings) {
  return settings.HalvexDir.empty() ? std::string(1, PathSeparator) : settings.HalvexDir;
}

Error LaunchBuild(ProcessLauncher& launcher) { return launcher.StartMaximized(BuildCommand); }

InstallOutcome StartBuild(ProcessLauncher& launcher, FileSystem& files) {
  const std::string directory = launcher.WorkingDirectory();
  if (!directory.empty()) {
    // "C:\" already ends with its separator.
    const std::string makefile = directory.back() == PathSeparator
                                     ? directory + BuildMakefileName
                                     : FilePathIn(directory, BuildMakefileName);
    if (files.KindOf(makefile) != PathKind::File) {
      return {InstallStep::Build, Error::Refusal("There is no " + std::string(BuildMakefileName) +
                                                 " in \"" + ShortenedInTheMiddle(directory) +
                                                 "\", where the build runs; it was not started.")};
    }
  }
  if (Error error = LaunchBuild(launcher)) return {InstallStep::Build, std::move(error)};
  return {};
}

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
  if (InstallOutcome failure = LockFailure(lock, settings, services.files)) return failure;
  RemoveLeftovers(settings.HalvexDir, services.files);
  if (Error error = WritePathIncl(settings, services.files)) {
    return Failed(InstallStep::PathIncl, std::move(error));
  }
  if (Error error = WriteLoaderScript(settings, services.files)) {
    return Failed(InstallStep::LoaderScript, std::move(error));
  }
  return StartBuild(services.launcher, services.files);
}

}  // namespace halvex

#include "install_run.h"

#include <initializer_list>
#include <string_view>
#include <vector>

#include "directory_check.h"
#include "loader_script.h"
#include "path_incl.h"
#include "shortened_text.h"
#include "temporary_name.h"
#include "write_target.h"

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
// files beside the files named `names`, named exactly as the writer names
// them, that no live writer holds (a run into another toolbox directory
// whose link leads here may be writing one now). Best effort: one that
// cannot be removed stays and fails nothing, and so does a directory that
// cannot be listed.
void RemoveLeftovers(const std::string& directory, std::initializer_list<std::string_view> names,
                     FileSystem& files) {
  std::vector<std::string> entries;
  if (files.ListDirectory(directory, entries)) return;
  for (const std::string& entry : entries) {
    for (const std::string_view name : names) {
      if (IsTemporaryNameOf(entry, name)) files.RemoveLeftover(FilePathIn(directory, entry));
    }
  }
}

// Both files' links, looked at before anything is written: one that must
// not be followed refuses the run here, so that the first file is not
// written either. The files that links lead to are noted in `linked`; a
// file that cannot be looked at is left to its writer, which fails in its
// own step.
InstallOutcome CheckLinks(const InstallSettings& settings, FileSystem& files,
                          std::vector<std::string>& linked) {
  for (const std::string& path : {PathInclPath(settings), LoaderScriptPath(settings)}) {
    std::string target;
    Error error = ResolveWriteTarget(path, files, target);
    if (error && !error.HasNumber()) {
      return {InstallStep::CheckLinks, Error::Refusal(error.Action() + " Nothing was written.")};
    }
    if (!error && target != path) linked.push_back(std::move(target));
  }
  return {};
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
  std::vector<std::string> linked;
  if (InstallOutcome refusal = CheckLinks(settings, services.files, linked)) return refusal;
  RemoveLeftovers(settings.HalvexDir, {PathInclName, LoaderScriptName}, services.files);
  // A link's file has its leftovers beside it, wherever that is.
  for (const std::string& target : linked) {
    RemoveLeftovers(std::string(DirectoryPart(target)), {NamePart(target)}, services.files);
  }
  if (Error error = WritePathIncl(settings, services.files)) {
    return Failed(InstallStep::PathIncl, std::move(error));
  }
  if (Error error = WriteLoaderScript(settings, services.files)) {
    return Failed(InstallStep::LoaderScript, std::move(error));
  }
  return StartBuild(services.launcher, services.files);
}

}  // namespace halvex

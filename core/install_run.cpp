#include "install_run.h"

#include <initializer_list>
#include <string_view>
#include <vector>

#include "directory_check.h"
#include "forwarding_file_system.h"
#include "loader_script.h"
#include "path_incl.h"
#include "temporary_name.h"
#include "write_target.h"

namespace halvex {

namespace {

// A lock that could not be taken, as the run reports it. Where the
// toolbox directory itself is missing or a file, the lock file is not the
// cause: the run fails as writing the make include file would, with the
// same number and description; and a slip of typing in the directory is
// the cause whatever the lock met.
InstallOutcome LockFailure(const InstallLock& lock, const InstallSettings& settings,
                           FileSystem& files) {
  InstallOutcome outcome{InstallStep::Lock, lock.Failure()};
  outcome.lockPath = lock.Path();
  switch (lock.Status()) {
    case LockStatus::Taken: return {};
    case LockStatus::Held:
      outcome.cause = FailureCause::LockHeld;
      outcome.error = Error::Refusal("The lock is held by another installation.");
      return outcome;
    case LockStatus::InTheWay:
      outcome.cause = FailureCause::LockInTheWay;
      outcome.lockObstacle = lock.Obstacle();
      outcome.lockOwner = lock.ObstacleOwner();
      outcome.error = Error::Refusal("Something else has the lock file's name.");
      return outcome;
    case LockStatus::Failed: break;
  }
  switch (files.KindOf(ToolboxDirectoryOf(settings))) {
    case PathKind::Missing: outcome.cause = FailureCause::MissingDirectory; break;
    case PathKind::File: outcome.cause = FailureCause::NotADirectory; break;
    case PathKind::Directory: outcome.cause = FailureCause::LockFailed; break;
  }
  if (outcome.cause == FailureCause::LockFailed) {
    outcome.error = Error(lock.Failure()).Doing("Cannot lock \"" + outcome.lockPath + "\"");
  } else {
    outcome.error = Error(lock.Failure()).Doing("Cannot write \"" + PathInclPath(settings) + "\"");
  }
  if (!TypingSlip("Halvex", settings.HalvexDir).empty()) outcome.cause = FailureCause::TypingSlip;
  return outcome;
}

// Removes what runs killed while writing left in `directory`: temporary
// files beside the files named `names`, named exactly as the writer names
// them, that no live writer holds (a run into another toolbox directory
// whose link leads here may be writing one now). Best effort: one that
// cannot be removed stays and fails nothing, and so does a directory that
// cannot be listed.
void RemoveLeftovers(const std::string& directory, std::initializer_list<std::string_view> names,
                     FileSystem& files) {
  const Result<std::vector<std::string>> entries = files.ListDirectory(directory);
  if (entries.error) return;
  for (const std::string& entry : entries.value) {
    for (const std::string_view name : names) {
      if (IsTemporaryNameOf(entry, name)) files.RemoveLeftover(FilePathIn(directory, entry));
    }
  }
}

// What the run learned of one file's links: where its bytes go.
struct FileTarget {
  std::string path;
  std::string target;     // `path` itself, or where its links lead
  bool lookedAt = false;  // false: the look failed, and the writer looks again
};

// The file system as the run's writers see it: both files' links were
// looked at just before anything was written (CheckLinks), and what was
// found then is where their bytes go, without looking again.
class LookedAtTargets final : public ForwardingFileSystem {
 public:
  LookedAtTargets(FileSystem& files, const std::vector<FileTarget>& targets)
      : ForwardingFileSystem(files), targets_(targets) {}

  Result<LinkTarget> FinalTarget(const std::string& path) override {
    for (const FileTarget& file : targets_) {
      if (file.lookedAt && file.path == path) return {{file.target, {}}, {}};
    }
    return ForwardingFileSystem::FinalTarget(path);
  }

 private:
  const std::vector<FileTarget>& targets_;
};

// Both files' links, looked at before anything is written: one that must
// not be followed refuses the run here, so that the first file is not
// written either. A file that cannot be looked at is left to its writer,
// which fails in its own step.
InstallOutcome CheckLinks(const InstallSettings& settings, FileSystem& files,
                          std::vector<FileTarget>& targets) {
  for (const std::string& path : {PathInclPath(settings), LoaderScriptPath(settings)}) {
    Result<LinkTarget> found = files.FinalTarget(path);
    const bool lookedAt = !found.error;
    if (!lookedAt) {
      found.value.target = path;
      found.value.stop = {};
    }
    if (found.value.stop.reason != UnfollowedLink::Reason::None) {
      InstallOutcome outcome{
          InstallStep::CheckLinks,
          Error::Refusal("A link on the way to \"" + path + "\" is not followed."),
          FailureCause::LinkRefused};
      outcome.link = std::move(found.value.stop);
      return outcome;
    }
    targets.push_back({path, std::move(found.value.target), lookedAt});
  }
  return {};
}

// A file that could not be written, with where a link led its bytes.
InstallOutcome FileFailure(InstallStep step, Error error, const FileTarget& file) {
  InstallOutcome outcome{step, std::move(error), FailureCause::FileNotWritten};
  if (file.target != file.path) outcome.writtenTo = file.target;
  return outcome;
}

}  // namespace

InstallServices SystemServices() { return {SystemFileSystem(), SystemProcessLauncher()}; }

std::string ToolboxDirectoryOf(const InstallSettings& settings) {
  return settings.HalvexDir.empty() ? std::string(1, PathSeparator) : settings.HalvexDir;
}

Error LaunchBuild(ProcessLauncher& launcher) { return launcher.StartMaximized(BuildCommand); }

InstallOutcome StartBuild(ProcessLauncher& launcher, FileSystem& files) {
  InstallOutcome outcome{InstallStep::Build, {}};
  if (launcher.StartsRealProcesses()) {
    Result<std::string> workingDirectory = launcher.WorkingDirectory();
    if (workingDirectory.error) {
      outcome.cause = FailureCause::NoWorkingDirectory;
      outcome.error =
          std::move(workingDirectory.error).Doing("The current directory could not be read");
      return outcome;
    }
    outcome.buildDirectory = std::move(workingDirectory.value);
    const std::string& directory = outcome.buildDirectory;
    // "C:\" already ends with its separator.
    const std::string makefile = !directory.empty() && directory.back() == PathSeparator
                                     ? directory + BuildMakefileName
                                     : FilePathIn(directory, BuildMakefileName);
    if (files.KindOf(makefile) != PathKind::File) {
      outcome.cause = FailureCause::NoMakefile;
      outcome.error = Error::Refusal("There is no " + std::string(BuildMakefileName) + " in \"" +
                                     directory + "\", where the build runs; it was not started.");
      return outcome;
    }
  }
  if (Error error = LaunchBuild(launcher)) {
    outcome.cause = FailureCause::BuildNotStarted;
    outcome.error = std::move(error);
    return outcome;
  }
  return {};
}

InstallOutcome RunInstall(const InstallSettings& settings) {
  return RunInstall(settings, SystemServices());
}

InstallOutcome RunInstall(const InstallSettings& settings, const InstallServices& services) {
  if (Error error = CheckDirectories(settings, services.encoding)) {
    return {InstallStep::CheckDirectories, std::move(error)};
  }
  const InstallLock lock(settings.HalvexDir, services.lockWaitMilliseconds, services.locks,
                         services.lockWait, services.clock);
  if (lock.Abandoned()) {
    InstallOutcome abandoned;
    abandoned.abandoned = true;
    return abandoned;
  }
  if (InstallOutcome failure = LockFailure(lock, settings, services.files)) return failure;
  std::vector<FileTarget> targets;
  if (InstallOutcome refusal = CheckLinks(settings, services.files, targets)) return refusal;
  RemoveLeftovers(settings.HalvexDir, {PathInclName, LoaderScriptName}, services.files);
  // A link's file has its leftovers beside it, wherever that is.
  for (const FileTarget& file : targets) {
    if (file.target == file.path) continue;
    RemoveLeftovers(std::string(DirectoryPart(file.target)), {NamePart(file.target)},
                    services.files);
  }
  LookedAtTargets files(services.files, targets);
  if (Error error = WritePathIncl(settings, files, services.encoding)) {
    if (!TypingSlip("Halvex", settings.HalvexDir).empty()) {
      return {InstallStep::PathIncl, std::move(error), FailureCause::TypingSlip};
    }
    return FileFailure(InstallStep::PathIncl, std::move(error), targets[0]);
  }
  if (Error error = WriteLoaderScript(settings, files, services.encoding)) {
    return FileFailure(InstallStep::LoaderScript, std::move(error), targets[1]);
  }
  return StartBuild(services.launcher, services.files);
}

}  // namespace halvex

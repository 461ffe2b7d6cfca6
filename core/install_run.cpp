#include "install_run.h"

#include <initializer_list>
#include <memory>
#include <string_view>
#include <vector>

#include "directory_check.h"
#include "joined_text.h"
#include "loader_script.h"
#include "path_incl.h"
#include "temporary_name.h"
#include "write_target.h"

namespace halvex {

namespace {

// A toolbox directory that could not be opened, or whose lock could not
// be made or opened there, as the run reports it: where the directory
// itself is missing or a file, the run fails as writing the make include
// file would, with the same number and description; elsewhere as the lock
// file, the first thing the run makes there; and a slip of typing in the
// directory is the cause whatever the run met. Both are told at the lock's
// step, before which nothing is written.
InstallOutcome DirectoryFailure(const Error& error, const InstallSettings& settings,
                                FileSystem& files) {
  InstallOutcome outcome{InstallStep::Lock, error};
  outcome.lockPath = FilePathIn(settings.HalvexDir, InstallLockName);
  switch (files.KindOf(ToolboxDirectoryOf(settings))) {
    case PathKind::Missing: outcome.cause = FailureCause::MissingDirectory; break;
    case PathKind::File: outcome.cause = FailureCause::NotADirectory; break;
    case PathKind::Directory: outcome.cause = FailureCause::LockFailed; break;
  }
  if (outcome.cause == FailureCause::LockFailed) {
    outcome.error = Error(error).Doing(Joined({"Cannot lock \"", outcome.lockPath, "\""}));
  } else {
    outcome.error = Error(error).Doing(Joined({"Cannot write \"", PathInclPath(settings), "\""}));
  }
  if (!TypingSlip("Halvex", settings.HalvexDir).empty()) outcome.cause = FailureCause::TypingSlip;
  return outcome;
}

// A lock that could not be taken, as the run reports it.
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
  return DirectoryFailure(lock.Failure(), settings, files);
}

// Removes what runs killed while writing left in `directory`: temporary
// files beside the files named `names`, named exactly as the writer names
// them, that no live writer holds (a run into another toolbox directory
// whose link leads here may be writing one now). Best effort: one that
// cannot be removed stays and fails nothing, and so does a directory that
// cannot be listed.
void RemoveLeftovers(HeldDirectory& directory, std::initializer_list<std::string_view> names,
                     FileSystem& files) {
  const Result<std::vector<std::string>> entries = files.ListDirectory(directory);
  if (entries.error) return;
  for (const std::string& entry : entries.value) {
    for (const std::string_view name : names) {
      if (IsTemporaryNameOf(entry, name)) files.RemoveLeftover(directory, entry);
    }
  }
}

// What the run learned of one file's links: where its bytes go, found
// once, and handed to its writer as found.
struct FileTarget {
  std::string path;       // as the run names it
  Result<FileWay> way;    // an error: the look failed, and the writer fails with it in its step
  std::string writtenTo;  // where a link led the file's bytes, or ""
};

// The toolbox directory, resolved and held for the whole run, before
// anything is made in it: its lock, the sweep and both files go into this
// one directory, whatever becomes of the path meanwhile. A link on its way
// that must not be followed refuses the run; a directory that cannot be
// opened fails it as its lock file would (DirectoryFailure).
InstallOutcome OpenToolbox(const InstallSettings& settings, FileSystem& files,
                           std::unique_ptr<HeldDirectory>& toolbox) {
  Result<DirectoryWay> opened = files.OpenDirectory(settings.HalvexDir);
  if (opened.error) return DirectoryFailure(opened.error, settings, files);
  if (opened.value.stop.reason != UnfollowedLink::Reason::None) {
    InstallOutcome outcome{InstallStep::CheckLinks,
                           Error::Refusal(Joined({"A link on the way to \"", settings.HalvexDir,
                                                  "\" is not followed."})),
                           FailureCause::LinkRefused};
    outcome.link = std::move(opened.value.stop);
    return outcome;
  }
  toolbox = std::move(opened.value.directory);
  return {};
}

// Both files' links, looked at before anything is written: one that must
// not be followed refuses the run here, so that the first file is not
// written either. A file that cannot be looked at fails in its own step,
// with what this look met.
InstallOutcome CheckLinks(HeldDirectory& toolbox, FileSystem& files,
                          std::vector<FileTarget>& targets) {
  for (const char* name : {PathInclName, LoaderScriptName}) {
    const std::string path = toolbox.PathOf(name);
    Result<FileWay> found = files.FinalTarget(toolbox, name);
    if (!found.error && found.value.stop.reason != UnfollowedLink::Reason::None) {
      InstallOutcome outcome{
          InstallStep::CheckLinks,
          Error::Refusal(Joined({"A link on the way to \"", path, "\" is not followed."})),
          FailureCause::LinkRefused};
      outcome.link = std::move(found.value.stop);
      return outcome;
    }
    std::string writtenTo;
    if (!found.error && found.value.Path() != path) writtenTo = found.value.Path();
    targets.push_back({path, std::move(found), std::move(writtenTo)});
  }
  return {};
}

// A file that could not be written, with where a link led its bytes.
InstallOutcome FileFailure(InstallStep step, Error error, const FileTarget& file) {
  InstallOutcome outcome{step, std::move(error), FailureCause::FileNotWritten};
  outcome.writtenTo = file.writtenTo;
  return outcome;
}

// One file, written where its look found it goes.
Error WriteFile(FileTarget& file,
                Error (*write)(const InstallSettings&, FileWay, FileSystem&, FileEncoding&),
                const InstallSettings& settings, FileSystem& files, FileEncoding& encoding) {
  if (file.way.error) {
    return Error(file.way.error).Doing(Joined({"Cannot write \"", file.path, "\""}));
  }
  return write(settings, std::move(file.way.value), files, encoding);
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
      outcome.error = Error::Refusal(Joined({"There is no ", BuildMakefileName, " in \"", directory,
                                             "\", where the build runs; it was not started."}));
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
  std::unique_ptr<HeldDirectory> toolbox;
  if (InstallOutcome failure = OpenToolbox(settings, services.files, toolbox)) return failure;
  const InstallLock lock(*toolbox, services.lockWaitMilliseconds, services.locks, services.lockWait,
                         services.clock);
  if (lock.Abandoned()) {
    InstallOutcome abandoned;
    abandoned.abandoned = true;
    return abandoned;
  }
  if (InstallOutcome failure = LockFailure(lock, settings, services.files)) return failure;
  std::vector<FileTarget> targets;
  if (InstallOutcome refusal = CheckLinks(*toolbox, services.files, targets)) {
    return refusal;
  }
  RemoveLeftovers(*toolbox, {PathInclName, LoaderScriptName}, services.files);
  // A link's file has its leftovers beside it, wherever that is.
  for (const FileTarget& file : targets) {
    if (file.way.error || file.writtenTo.empty()) continue;
    RemoveLeftovers(*file.way.value.directory, {file.way.value.name}, services.files);
  }
  if (Error error =
          WriteFile(targets[0], WritePathIncl, settings, services.files, services.encoding)) {
    if (!TypingSlip("Halvex", settings.HalvexDir).empty()) {
      return {InstallStep::PathIncl, std::move(error), FailureCause::TypingSlip};
    }
    return FileFailure(InstallStep::PathIncl, std::move(error), targets[0]);
  }
  if (Error error =
          WriteFile(targets[1], WriteLoaderScript, settings, services.files, services.encoding)) {
    return FileFailure(InstallStep::LoaderScript, std::move(error), targets[1]);
  }
  return StartBuild(services.launcher, services.files);
}

}  // namespace halvex

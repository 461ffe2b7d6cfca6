#include "core/install_run.h"

#include <memory>
#include <utility>
#include <vector>

#include "platform/current_root.h"
#include "core/directory_check.h"
#include "core/line_writer.h"
#include "core/leftover_sweep.h"
#include "core/link_check.h"
#include "core/loader_script.h"
#include "core/lock_failure.h"
#include "core/path_incl.h"
#include "core/write_target.h"

namespace halvex {

namespace {

// The toolbox directory, resolved and held for the whole run, before
// anything is made in it: its lock, the sweep and both files go into this
// one directory, whatever becomes of the path meanwhile. A link on its way
// that must not be followed refuses the run; a directory that cannot be
// opened fails it as its lock file would (DirectoryFailure).
InstallOutcome OpenToolbox(const InstallSettings& settings, FileSystem& files,
                           std::unique_ptr<HeldDirectory>& toolbox) {
  Result<std::unique_ptr<HeldDirectory>> opened = files.OpenDirectory(settings.HalvexDir);
  if (opened.error.Kind() == ErrorKind::LinkNotFollowed) {
    return {InstallStep::CheckLinks, std::move(opened.error)};
  }
  if (opened.error) return DirectoryFailure(std::move(opened.error), settings, files);
  toolbox = std::move(opened.value);
  return {};
}

// A file that could not be written, with where a link led its bytes.
InstallOutcome FileFailure(InstallStep step, Error&& error, FileTarget& file) {
  return {step, std::move(error), std::move(file.writtenTo)};
}

// One file, written where its look found it goes, and named as the look
// named it.
Error WriteFile(FileTarget& file, const FileLines& lines,
                const InstallServices& services) {
  if (file.way.error) return CannotWrite(std::move(file.way.error), file.path);
  return WriteTextFile(file.path, std::move(file.way.value), lines, services.files,
                       services.encoding, services.random);
}

}  // namespace

InstallServices SystemServices() {
  ProcessLauncher& launcher = SystemProcessLauncher();
  return {SystemFileSystem(),         launcher,
          SystemLockFiles(),          SystemClock(),
          SystemFileEncoding(),       SystemRandomSource(),
          launcher.WorkingDirectory(), CurrentRoot()};
}

std::string ToolboxDirectoryOf(const InstallSettings& settings) {
  return DirectoryOfFilesIn(settings.HalvexDir);
}

Error StartBuildUnchecked(ProcessLauncher& launcher) {
  return launcher.StartMaximized(BuildCommand);
}

InstallOutcome CheckMakefileThenStartBuild(const InstallServices& services) {
  ProcessLauncher& launcher = services.launcher;
  std::string directory;
  if (launcher.StartsRealProcesses()) {
    const Result<std::string>& workingDirectory = services.workingDirectory;
    if (workingDirectory.error) {
      return {InstallStep::CheckBuildDirectory,
              Error(workingDirectory.error).Doing("The current directory could not be read")};
    }
    directory = workingDirectory.value;
    std::string makefile = directory;
    // "C:\" already ends with its separator.
    if (makefile.empty() || makefile.back() != PathSeparator) makefile += PathSeparator;
    makefile += BuildMakefileName;
    if (services.files.KindOf(makefile) != PathKind::File) {
      // The message says what is missing and where (FailureMessage).
      return {InstallStep::CheckBuildDirectory, Error::Missing(), std::move(directory)};
    }
  }
  if (Error error = StartBuildUnchecked(launcher)) {
    return {InstallStep::Build, std::move(error), std::move(directory)};
  }
  return {};
}

namespace {

InstallOutcome RunSteps(const InstallSettings& settings, const InstallServices& services) {
  if (Error error = CheckTypedDirectories(settings, services.encoding)) {
    return {InstallStep::CheckTypedDirectories, std::move(error)};
  }
  std::unique_ptr<HeldDirectory> toolbox;
  if (InstallOutcome failure = OpenToolbox(settings, services.files, toolbox); failure.Failed()) {
    return failure;
  }
  const InstallLock lock(*toolbox, services.lockWaitMilliseconds, services.locks, services.lockWait,
                         services.clock);
  if (lock.Abandoned()) {
    InstallOutcome abandoned;
    abandoned.abandoned = true;
    return abandoned;
  }
  if (InstallOutcome failure = LockFailure(lock, settings, services.files); failure.Failed()) {
    return failure;
  }
  std::vector<FileTarget> targets;
  if (InstallOutcome refusal = CheckLinks(*toolbox, services.files, targets); refusal.Failed()) {
    return refusal;
  }
  RemoveLeftovers(*toolbox, {PathInclName, LoaderScriptName}, services.files);
  // A link's file has its leftovers beside it, wherever that is.
  for (const FileTarget& file : targets) {
    if (file.way.error || file.writtenTo.empty()) continue;
    RemoveLeftovers(*file.way.value.directory, {file.way.value.name}, services.files);
  }
  if (Error error = WriteFile(targets[0], PathInclLines(settings), services)) {
    return FileFailure(InstallStep::PathIncl, std::move(error), targets[0]);
  }
  if (Error error = WriteFile(targets[1], LoaderScriptLines(settings), services)) {
    return FileFailure(InstallStep::LoaderScript, std::move(error), targets[1]);
  }
  return CheckMakefileThenStartBuild(services);
}

}  // namespace

// Every failure names the directory as it was given; an empty one names
// the current drive's root, as the services have it, so that the message
// is made from the outcome alone.
InstallOutcome RunInstall(const InstallSettings& settings, const InstallServices& services) {
  InstallOutcome outcome = RunSteps(settings, services);
  if (outcome.Failed()) {
    outcome.directory = settings.HalvexDir;
    if (outcome.directory.empty()) outcome.root = services.currentRoot;
  }
  return outcome;
}

}  // namespace halvex

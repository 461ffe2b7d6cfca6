/*
 * Turns a directory that could not be opened, or a lock that was not taken, into a failure of the
 * Lock step.
 */
#include "core/lock_failure.h"

#include <utility>

#include "platform/joined_text.h"
#include "core/line_writer.h"
#include "core/path_incl.h"

namespace halvex {

InstallOutcome DirectoryFailure(Error&& error, const InstallSettings& settings, FileSystem& files) {
  InstallOutcome outcome{InstallStep::Lock, {}, FilePathIn(settings.HalvexDir, InstallLockName)};
  outcome.directoryKind = files.KindOf(ToolboxDirectoryOf(settings));
  // With no directory there, the message names the make include file, the first one the run would
  // have written, instead of the lock file.
  if (outcome.directoryKind == PathKind::Directory) {
    outcome.error = std::move(error).Doing(Joined({"Cannot lock \"", outcome.path, "\""}));
  } else {
    outcome.error = CannotWrite(std::move(error), PathInclPath(settings));
  }
  return outcome;
}

InstallOutcome LockFailure(const InstallLock& lock, const InstallSettings& settings,
                           FileSystem& files) {
  if (!lock.Failure()) return {};
  Error failure = lock.Failure();  // the lock keeps its own
  switch (failure.Kind()) {
    // These two kinds pass on with their error unchanged and no look at the directory, so
    // directoryKind keeps its default.
    case ErrorKind::HeldByAnother:
    case ErrorKind::InTheWay:
      return {InstallStep::Lock, std::move(failure), std::string(lock.Path())};
    default: break;
  }
  return DirectoryFailure(std::move(failure), settings, files);
}

}  // namespace halvex

#include "lock_failure.h"

#include "directory_check.h"
#include "joined_text.h"
#include "line_writer.h"
#include "path_incl.h"

namespace halvex {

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
    outcome.error = CannotWrite(Error(error), PathInclPath(settings));
  }
  if (!TypingSlip("Halvex", settings.HalvexDir).empty()) outcome.cause = FailureCause::TypingSlip;
  return outcome;
}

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

}  // namespace halvex

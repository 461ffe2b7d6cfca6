#include "lock_failure.h"

#include "directory_check.h"
#include "joined_text.h"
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
    outcome.error = Error(error).Doing(Joined({"Cannot write \"", PathInclPath(settings), "\""}));
  }
  if (!TypingSlip("Halvex", settings.HalvexDir).empty()) outcome.cause = FailureCause::TypingSlip;
  return outcome;
}

InstallOutcome LockFailure(const InstallLock& lock, const InstallSettings& settings,
                           FileSystem& files) {
  InstallOutcome outcome{InstallStep::Lock, lock.Failure()};
  outcome.lockPath = lock.Path();
  switch (lock.Failure().Kind()) {
    case ErrorKind::None: return {};
    case ErrorKind::HeldByAnother: outcome.cause = FailureCause::LockHeld; return outcome;
    case ErrorKind::InTheWay:
      outcome.cause = FailureCause::LockInTheWay;
      outcome.lockObstacle = lock.Failure().ObstacleInTheWay().what;
      outcome.lockOwner = lock.ObstacleOwner();
      return outcome;
    default: break;
  }
  return DirectoryFailure(lock.Failure(), settings, files);
}

}  // namespace halvex

#include "install_lock.h"

#include <utility>

#include "file_system.h"
#include "process_clock.h"

namespace halvex {

namespace {

// Short enough that a waiting run starts soon after the other one ends.
constexpr std::uint32_t PauseMilliseconds = 20;

}  // namespace

InstallLock::InstallLock(const std::string& directory, std::uint32_t waitMilliseconds)
    : path_(FilePathIn(directory, InstallLockName)) {
  const std::uint64_t deadline = MonotonicMilliseconds() + waitMilliseconds;
  for (;;) {
    LockAttempt attempt = TryLockFile(path_);
    status_ = attempt.status;
    failure_ = std::move(attempt.failure);
    handle_ = attempt.handle;
    if (status_ != LockStatus::Held || MonotonicMilliseconds() >= deadline) return;
    SleepMilliseconds(PauseMilliseconds);
  }
}

InstallLock::~InstallLock() {
  if (status_ == LockStatus::Taken) ReleaseLockFile(path_, handle_);
}

}  // namespace halvex

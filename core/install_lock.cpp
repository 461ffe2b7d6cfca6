#include "install_lock.h"

namespace halvex {

namespace {

constexpr char InstallLockName[] = "halvex-setup.lock";

// Short enough that a waiting run starts soon after the other one ends.
constexpr std::uint32_t PauseMilliseconds = 20;

}  // namespace

InstallLock::InstallLock(const std::string& directory, std::uint32_t waitMilliseconds,
                         FileSystem& files)
    : files_(files), path_(FilePathIn(directory, InstallLockName)) {
  const std::uint64_t deadline = MonotonicMilliseconds() + waitMilliseconds;
  for (;;) {
    failure_ = Error();
    status_ = files_.TryLock(path_, handle_, failure_);
    if (status_ != LockStatus::Held || MonotonicMilliseconds() >= deadline) return;
    SleepMilliseconds(PauseMilliseconds);
  }
}

InstallLock::~InstallLock() {
  if (status_ == LockStatus::Taken) files_.ReleaseLock(path_, handle_);
}

}  // namespace halvex

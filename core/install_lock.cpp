#include "install_lock.h"

#include "shortened_text.h"

namespace halvex {

namespace {

// Short enough that a waiting run starts soon after the other one ends.
constexpr std::uint32_t PauseMilliseconds = 20;

}  // namespace

std::string LockWaitNotice(const std::string& directory, std::uint32_t waitMilliseconds) {
  const std::uint32_t seconds = waitMilliseconds / 1000 + (waitMilliseconds % 1000 != 0);
  return "Waiting for another installation into \"" + ShortenedInTheMiddle(directory) +
         "\" to finish (at most " + std::to_string(seconds) +
         (seconds == 1 ? " second" : " seconds") + ")\xE2\x80\xA6";
}

InstallLock::InstallLock(const std::string& directory, std::uint32_t waitMilliseconds,
                         FileSystem& files, LockWait* wait, Clock& clock)
    : files_(files), path_(FilePathIn(directory, InstallLockName)) {
  const std::uint64_t deadline = clock.MonotonicMilliseconds() + waitMilliseconds;
  for (bool told = false;; told = true) {
    failure_ = Error();
    status_ = files_.TryLock(path_, handle_, failure_);
    if (status_ != LockStatus::Held || clock.MonotonicMilliseconds() >= deadline) return;
    if (wait && !told) wait->Started(directory, waitMilliseconds);
    clock.Sleep(PauseMilliseconds);
    if (wait && !wait->KeepWaiting()) {
      abandoned_ = true;
      return;
    }
  }
}

InstallLock::~InstallLock() {
  if (status_ == LockStatus::Taken) files_.ReleaseLock(path_, handle_);
}

}  // namespace halvex

#include "core/install_lock.h"

#include "core/failure_message.h"
#include "platform/number_text.h"
#include "platform/joined_text.h"
#include "platform/platform.h"

namespace halvex {

namespace {

// Short enough that a waiting run starts soon after the other one ends.
constexpr std::uint32_t PauseMilliseconds = 20;

}  // namespace

std::string LockWaitNotice(const std::string& directory, const std::string& root,
                           std::uint32_t waitMilliseconds) {
  const std::uint32_t seconds = waitMilliseconds / 1000 + (waitMilliseconds % 1000 != 0);
  std::string notice = Joined({"Waiting for another installation into ",
                               NamedDirectory(directory, root), " to finish (at most "});
  AppendDecimalText(notice, seconds);
  notice += seconds == 1 ? " second)\xE2\x80\xA6" : " seconds)\xE2\x80\xA6";  // "…" in UTF-8
  return notice;
}

InstallLock::InstallLock(HeldDirectory& directory, std::uint32_t waitMilliseconds, LockFiles& locks,
                         LockWait* wait, Clock& clock)
    : path_(directory.PathOf(InstallLockName)) {
  Take(directory, waitMilliseconds, locks, wait, clock);
}

InstallLock::InstallLock(const std::string& path, std::uint32_t waitMilliseconds, FileSystem& files,
                         LockFiles& locks, LockWait* wait, Clock& clock)
    : path_(FilePathIn(path, InstallLockName)) {
  Result<std::unique_ptr<HeldDirectory>> opened = files.OpenDirectory(path);
  if (opened.error) {
    failure_ = std::move(opened.error);
  } else {
    own_ = std::move(opened.value);
    Take(*own_, waitMilliseconds, locks, wait, clock);
  }
}

void InstallLock::Take(HeldDirectory& directory, std::uint32_t waitMilliseconds, LockFiles& locks,
                       LockWait* wait, Clock& clock) {
  const std::uint64_t deadline = clock.MonotonicMilliseconds() + waitMilliseconds;
  for (bool told = false;; told = true) {
    Result<std::unique_ptr<OurLock>> attempt = locks.TryLock(directory, InstallLockName);
    lock_ = std::move(attempt.value);
    failure_ = std::move(attempt.error);
    if (failure_.Kind() != ErrorKind::HeldByAnother || clock.MonotonicMilliseconds() >= deadline) {
      return;
    }
    if (wait && !told) wait->Started(directory.Path(), waitMilliseconds);
    clock.Sleep(PauseMilliseconds);
    if (wait && !wait->KeepWaiting()) {
      abandoned_ = true;
      return;
    }
  }
}

}  // namespace halvex

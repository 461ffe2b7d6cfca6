#pragma once

#include <cstdint>
#include <string>

namespace halvex {

// One installation at a time per toolbox directory. A run holds the lock
// from before its first file until the build has started, so the two files
// on disk always come from one run. The lock is a file in the directory
// itself, so every spelling of the directory (relative, with "." or a
// trailing separator) meets at the same one; the system lets go of it when
// its holder ends, however it ends; and no file of it stays behind once
// it is released.
inline constexpr char InstallLockName[] = "halvex-setup.lock";

// How long a run waits for another one into the same directory to finish.
inline constexpr std::uint32_t DefaultLockWaitMilliseconds = 30000;

enum class LockStatus {
  Taken,   // this process holds it
  Held,    // another installation held it for the whole wait
  Failed,  // the lock file could not be opened: ErrorNumber() says why
};

class InstallLock {
 public:
  // Takes the lock of `directory`, trying again with short pauses for up
  // to `waitMilliseconds` while another installation holds it.
  InstallLock(const std::string& directory, std::uint32_t waitMilliseconds);
  ~InstallLock();

  InstallLock(const InstallLock&) = delete;
  InstallLock& operator=(const InstallLock&) = delete;

  LockStatus Status() const { return status_; }
  // The platform's error number when the status is Failed.
  std::uint32_t ErrorNumber() const { return error_; }

 private:
  std::string path_;
  LockStatus status_ = LockStatus::Failed;
  std::uint32_t error_ = 0;
  std::intptr_t handle_ = 0;
};

// The platform's part: one attempt on the lock file at `path`, and its
// release. They report by value and never raise.
struct LockAttempt {
  LockStatus status;
  std::uint32_t error;   // Failed: the platform's error number
  std::intptr_t handle;  // Taken: for ReleaseLockFile
};
LockAttempt TryLockFile(const std::string& path);
void ReleaseLockFile(const std::string& path, std::intptr_t handle) noexcept;

}  // namespace halvex

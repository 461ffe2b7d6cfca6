#pragma once

#include <cstdint>
#include <string>

#include "platform.h"

namespace halvex {

// One installation at a time per toolbox directory. A run holds the lock
// from before its first file until the build has started, so the two files
// on disk always come from one run. The lock is a file in the directory
// itself, so every spelling of the directory (relative, with "." or a
// trailing separator) meets at the same one; the system lets go of it when
// its holder ends, however it ends; and no file of it stays behind once
// it is released.

// How long a run waits for another one into the same directory to finish.
inline constexpr std::uint32_t DefaultLockWaitMilliseconds = 30000;

class InstallLock {
 public:
  // Takes the lock of `directory`, trying again with short pauses for up
  // to `waitMilliseconds` while another installation holds it.
  InstallLock(const std::string& directory, std::uint32_t waitMilliseconds, FileSystem& files);
  ~InstallLock();

  InstallLock(const InstallLock&) = delete;
  InstallLock& operator=(const InstallLock&) = delete;

  // Taken, Held (by another installation for the whole wait) or Failed.
  LockStatus Status() const { return status_; }
  // The platform's error when the status is Failed.
  const Error& Failure() const { return failure_; }

 private:
  FileSystem& files_;
  std::string path_;
  LockStatus status_ = LockStatus::Failed;
  Error failure_;
  FileSystem::Handle handle_ = 0;
};

}  // namespace halvex

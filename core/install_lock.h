#pragma once

#include <cstdint>
#include <string>

#include <memory>

#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/lock_files.h"

namespace halvex {

// One installation at a time per toolbox directory. A run holds the lock
// from before its first file until the build has started, so the two files
// on disk always come from one run. The lock is a file in the directory
// itself, so every spelling of the directory (relative, with "." or a
// trailing separator) meets at the same one; the system lets go of it when
// its holder ends, however it ends. Released, it leaves nothing behind but,
// on POSIX, its empty file, which the next run takes (POSIX cannot delete a
// file only while its name is still the one locked).
inline constexpr char InstallLockName[] = "halvex-setup.lock";

// How long a run waits for another one into the same directory to finish.
inline constexpr std::uint32_t DefaultLockWaitMilliseconds = 30000;

// Told of a run's wait for another installation's lock, so that the
// caller can show it and let the user leave it: the window keeps answering
// its messages in KeepWaiting, and the console tool prints a line.
class LockWait {
 public:
  virtual ~LockWait() = default;
  // The lock of `directory` (as the run was given it) is held by another
  // installation: the run waits, for at most `waitMilliseconds`. Told
  // once, before the first pause.
  virtual void Started(const std::string& directory, std::uint32_t waitMilliseconds) = 0;
  // After each pause, before the next attempt: false ends the wait at once,
  // with nothing taken.
  virtual bool KeepWaiting() = 0;
};

// What a waiting run tells the user, on one line: the directory (shortened
// as failures show it) and the bound in whole seconds. An empty directory,
// which a run into "" holds under that name, is named as the root it
// stands for: `root`, the services' current root.
std::string LockWaitNotice(const std::string& directory, const std::string& root,
                           std::uint32_t waitMilliseconds);

class InstallLock {
 public:
  // Takes the lock of `directory`, held open by the run that writes there
  // (the lock file is made and taken in it, whatever becomes of the path
  // meanwhile), trying again with short pauses for up to
  // `waitMilliseconds` while another installation holds it. `wait`, when
  // given, is told of the wait and may end it.
  InstallLock(HeldDirectory& directory, std::uint32_t waitMilliseconds, LockFiles& locks,
              LockWait* wait, Clock& clock);
  // The same for one who holds the lock without writing (another
  // installation, as a test plays it): the directory at `path` is opened
  // with `files` and held as long as the lock. One that cannot be opened,
  // or whose way has a link that is not followed, is a lock that failed
  // with that.
  InstallLock(const std::string& path, std::uint32_t waitMilliseconds, FileSystem& files,
              LockFiles& locks, LockWait* wait, Clock& clock);

  InstallLock(const InstallLock&) = delete;
  InstallLock& operator=(const InstallLock&) = delete;

  bool Taken() const { return static_cast<bool>(lock_); }
  // The lock file's path, built here alone.
  const std::string& Path() const { return path_; }
  // Why it was not taken: HeldByAnother (for the whole wait), InTheWay, a
  // link not followed on the way to the directory opened by path, or the
  // system's error.
  const Error& Failure() const { return failure_; }
  // The LockWait ended the wait before the lock was free (the failure is
  // then HeldByAnother).
  bool Abandoned() const { return abandoned_; }

 private:
  void Take(HeldDirectory& directory, std::uint32_t waitMilliseconds, LockFiles& locks,
            LockWait* wait, Clock& clock);

  std::unique_ptr<HeldDirectory> own_;  // the directory opened by path, or none
  std::string path_;
  std::unique_ptr<OurLock> lock_;
  Error failure_;  // the last attempt's
  bool abandoned_ = false;
};

}  // namespace halvex

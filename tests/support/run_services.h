#pragma once

// The services of a test's run, made where the test names them.
#include "core/install_run.h"
#include "platform/current_root.h"
#include "platform/platform.h"

namespace halvex::testing {

// The test's own file system and launcher (and, where it names one, its
// own file encoding), and the system's lock files, clock, file encoding
// and random source; the working directory is the launcher's and the
// current root the system's, asked now, as SystemServices asks them. A
// test that replaces another service fills InstallServices itself.
inline InstallServices ServicesWith(
    FileSystem& files, ProcessLauncher& launcher, FileEncoding& encoding,
    std::uint32_t lockWaitMilliseconds = DefaultLockWaitMilliseconds) {
  return {files,
          launcher,
          SystemLockFiles(),
          SystemClock(),
          encoding,
          SystemRandomSource(),
          launcher.WorkingDirectory(),
          CurrentRoot(),
          lockWaitMilliseconds};
}

inline InstallServices ServicesWith(
    FileSystem& files, ProcessLauncher& launcher,
    std::uint32_t lockWaitMilliseconds = DefaultLockWaitMilliseconds) {
  return ServicesWith(files, launcher, SystemFileEncoding(), lockWaitMilliseconds);
}

}  // namespace halvex::testing

#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "clock.h"
#include "file_encoding.h"
#include "install_lock.h"
#include "install_settings.h"
#include "platform.h"

namespace halvex {

// The toolbox's build, started in the installer's own working directory,
// and the makefile it reads from there.
inline constexpr char BuildCommand[] = "nmake /f Makefile.mak";
inline constexpr char BuildMakefileName[] = "Makefile.mak";

// The steps of an installation run, in their order, so that a failure can
// say what was written before it.
enum class InstallStep {
  None,
  CheckDirectories,
  Lock,
  CheckLinks,  // both files' symbolic links, before either file
  PathIncl,
  LoaderScript,
  // Where the build runs, and its makefile there, looked at before the
  // build is started: both files are written by then.
  CheckBuildDirectory,
  Build
};

// How a run ended: completed, or stopped at `step` by `error`, or
// abandoned: its LockWait ended the wait for another installation, and
// nothing was written or started. The error's kind says why, as the run
// learned it, and the outcome carries what a message names besides, so
// that what the user is told rests on that one look and not on a second
// one at a disk that may have changed meanwhile.
struct [[nodiscard]] InstallOutcome {
  InstallOutcome() = default;
  InstallOutcome(InstallStep stoppedAt, Error failure, std::string named = {})
      : step(stoppedAt), error(std::move(failure)), path(std::move(named)) {}

  bool Failed() const { return static_cast<bool>(error); }

  InstallStep step = InstallStep::None;
  Error error;
  bool abandoned = false;
  // The Halvex directory as the run was given it, and, where that is
  // empty, the current drive's root, which it then names.
  std::string directory;
  std::string root;
  // What the step names besides: the lock file (Lock); the file a link led
  // the failed file's bytes to (PathIncl, LoaderScript), "" for the file
  // itself; where the build runs (CheckBuildDirectory, Build), "" where it
  // was not learnt.
  std::string path;
  // What was at the Halvex directory where it could not be opened or its
  // lock file not made (Lock): missing, a file, or a directory.
  PathKind directoryKind = PathKind::Directory;
};

// The services a run uses; tests and the benchmark put their own in place.
struct InstallServices {
  FileSystem& files;
  ProcessLauncher& launcher;
  // How long a run waits while another installation into the same
  // directory goes on.
  std::uint32_t lockWaitMilliseconds = DefaultLockWaitMilliseconds;
  // Told of that wait, and may end it; none: the run waits unseen.
  LockWait* lockWait = nullptr;
  // What that wait is timed by.
  Clock& clock = SystemClock();
  // What the files are written in, and so which characters the
  // directories may hold.
  FileEncoding& encoding = SystemFileEncoding();
  // Where the toolbox directory's lock is taken.
  LockFiles& locks = SystemLockFiles();
};

// The system's file system, launcher, clock, file encoding and lock files.
InstallServices SystemServices();

// The toolbox directory as the system looks it up: an empty one is the
// root of the current drive, where the files then go.
std::string ToolboxDirectoryOf(const InstallSettings& settings);

// Starts BuildCommand in a new maximized and activated window, and returns
// at once: nobody waits for it, reads its status or captures its output
// (but a caller that asks the launcher, as halvex-install --wait does).
// "nmake" is found by the launcher's search for programs (on Windows, the
// Visual C++ build tools where PATH has none); a missing one fails with
// the platform's error.
Error LaunchBuild(ProcessLauncher& launcher);

// The build step of a run: where the launcher's working directory holds
// no BuildMakefileName (a build that could only fail), or cannot be read,
// it starts nothing and fails at CheckBuildDirectory; otherwise
// LaunchBuild. Only a launcher that starts nothing real has no directory
// to check.
InstallOutcome StartBuild(ProcessLauncher& launcher, FileSystem& files);

// One installation: checks both directories, opens the toolbox directory
// and holds it (every later step works in that one directory), takes its
// InstallLock (waiting while another installation holds it), refuses a
// symbolic link among its files that must not be followed, removes what
// killed runs left there and beside the files the links lead to, writes
// the make include file, then the loader script, then starts the build
// (StartBuild), strictly in that order, and lets go of
// the lock. The first failure ends the run and is returned with the step
// it stopped; what was written before it stays, and nothing after it
// happens. A directory that cannot be opened, or a lock that cannot be
// taken, fails the run before its first file, naming the lock file (or,
// where the directory itself is missing or a file, as the first file
// would fail): nothing is written. A wait that
// the LockWait ends writes nothing and starts nothing either.
InstallOutcome RunInstall(const InstallSettings& settings);
InstallOutcome RunInstall(const InstallSettings& settings, const InstallServices& services);

}  // namespace halvex

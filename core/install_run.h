#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "platform/clock.h"
#include "platform/file_encoding.h"
#include "core/install_lock.h"
#include "core/install_settings.h"
#include "platform/platform.h"
#include "platform/random_source.h"

namespace halvex {

// The toolbox's build, started in the installer's own working directory,
// and the makefile it reads from there.
inline constexpr char BuildCommand[] = "nmake /f Makefile.mak";
inline constexpr char BuildMakefileName[] = "Makefile.mak";

// The steps of an installation run, in their order, so that a failure can
// say what was written before it.
enum class InstallStep {
  None,
  CheckTypedDirectories,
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
  InstallOutcome(InstallStep stoppedAt, Error&& failure)
      : step(stoppedAt), error(std::move(failure)) {}
  InstallOutcome(InstallStep stoppedAt, Error&& failure, std::string&& named)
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

// Everything a run asks of the system, each service named by whoever
// makes the table: none has a stand-in of its own, so that a test that
// forgets one does not silently reach the real system. SystemServices()
// makes the system's; tests and the benchmark fill the same struct.
struct InstallServices {
  FileSystem& files;
  ProcessLauncher& launcher;
  // Where the toolbox directory's lock is taken.
  LockFiles& locks;
  // What the wait for another installation is timed by.
  Clock& clock;
  // What the files are written in, and so which characters the
  // directories may hold.
  FileEncoding& encoding;
  // The tags of the temporary files' names.
  RandomSource& random;
  // The current directory, where the build runs: asked once, as the table
  // is made, so that the makefile's check, the build and what the user is
  // told all name the same one.
  Result<std::string> workingDirectory;
  // The current drive's root, which an empty toolbox directory stands
  // for and its failures name: asked with the working directory.
  std::string currentRoot;
  // How long a run waits while another installation into the same
  // directory goes on.
  std::uint32_t lockWaitMilliseconds = DefaultLockWaitMilliseconds;
  // Told of that wait, and may end it; none: the run waits unseen.
  LockWait* lockWait = nullptr;
};

// The system's own services, and its current directory as it is now: the
// one place where a program's run meets the real system.
InstallServices SystemServices();

// The toolbox directory as the system looks it up, where the run's files
// go (DirectoryOfFilesIn): an empty one is the root of the current drive,
// and so, on Windows, is a drive alone that drive's root.
std::string ToolboxDirectoryOf(const InstallSettings& settings);

// Starts BuildCommand in a new maximized and activated window, and returns
// at once: nobody waits for it, reads its status or captures its output
// (but a caller that asks the launcher, as halvex-install --wait does).
// "nmake" is found by the launcher's search for programs (on Windows, the
// Visual C++ build tools where PATH has none); a missing one fails with
// the platform's error. It checks nothing first: the run's build step
// (CheckMakefileThenStartBuild) does.
Error StartBuildUnchecked(ProcessLauncher& launcher);

// The build step of a run: where the services' working directory holds
// no BuildMakefileName (a build that could only fail), or could not be
// read, it starts nothing and fails at CheckBuildDirectory; otherwise
// StartBuildUnchecked. Only a launcher that starts nothing real has no
// directory to check.
InstallOutcome CheckMakefileThenStartBuild(const InstallServices& services);

// One installation, in the order of InstallStep. What a user may count on:
// the toolbox directory is resolved once and held, so that every file of
// the run lands in the directory that was checked, whatever becomes of its
// path meanwhile; the lock is held from before the first file until the
// build has started, so the two files on disk always come from one run;
// every refusal that can be known before writing (the typed text, a link
// that is not followed, the lock) is met before the first file, so that
// such a run writes nothing; and the first failure ends the run, keeping
// what was written before it. A wait that the LockWait ends writes and
// starts nothing.
InstallOutcome RunInstall(const InstallSettings& settings, const InstallServices& services);

}  // namespace halvex

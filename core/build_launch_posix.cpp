#include "build_launch.h"

#include <spawn.h>
#include <sys/types.h>
#include <unistd.h>

#include <climits>
#include <csignal>

#include <string>


extern char** environ;

namespace halvex {

Error LaunchBuild() {
  char program[] = "nmake";
  char makefileOption[] = "/f";
  char makefile[] = "Makefile.mak";
  char* arguments[] = {program, makefileOption, makefile, nullptr};
  // The build handles signals as any program does, whatever the installer
  // chose to ignore (a broken output pipe, say).
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  pid_t child = 0;
  const int error = posix_spawnp(&child, program, nullptr, &attributes, arguments, environ);
  posix_spawnattr_destroy(&attributes);
  if (error != 0) {
    return SystemError(std::string("Cannot start \"") + BuildCommand + "\"",
                       static_cast<std::uint32_t>(error));
  }
  return {};
}

std::string BuildDirectory() {
  char directory[PATH_MAX];
  return getcwd(directory, sizeof directory) ? directory : "";
}

}  // namespace halvex

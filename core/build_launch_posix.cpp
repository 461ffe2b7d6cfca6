#include "build_launch.h"

#include <spawn.h>
#include <sys/types.h>

#include <string>


extern char** environ;

namespace halvex {

Error LaunchBuild() {
  char program[] = "nmake";
  char makefileOption[] = "/f";
  char makefile[] = "Makefile.mak";
  char* arguments[] = {program, makefileOption, makefile, nullptr};
  pid_t child = 0;
  const int error = posix_spawnp(&child, program, nullptr, nullptr, arguments, environ);
  if (error != 0) {
    return SystemError(std::string("Cannot start \"") + BuildCommand + "\"",
                       static_cast<std::uint32_t>(error));
  }
  return {};
}

}  // namespace halvex

#include "file_replacement.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace halvex {

std::uint32_t KeepTargetAttributes(const std::string& target, const std::string& temporary) {
  struct stat old {};
  if (stat(target.c_str(), &old) != 0) return 0;  // no target, or the move will say why
  const int fd = open(temporary.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY);
  if (fd < 0) return static_cast<std::uint32_t>(errno);
  // Owner first, since a change of owner may clear mode bits. Only root
  // may give a file away; a member of the old group may still set that.
  if (fchown(fd, old.st_uid, old.st_gid) != 0 && fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
    // Not permitted: the file stays this process's own.
  }
  // The permission bits alone: set-id and sticky bits mean nothing on a
  // text file, and a set-id bit must not pass to a file of another owner.
  // fchmod sets them exactly, whatever the umask.
  const std::uint32_t error =
      fchmod(fd, old.st_mode & 0777) == 0 ? 0 : static_cast<std::uint32_t>(errno);
  close(fd);
  return error;
}

// POSIX rename has no passing sharing errors: it either works or fails.
std::uint32_t MoveOver(const std::string& temporary, const std::string& target) {
  return rename(temporary.c_str(), target.c_str()) == 0 ? 0 : static_cast<std::uint32_t>(errno);
}

}  // namespace halvex

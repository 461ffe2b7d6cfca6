#include "file_replacement.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace halvex {

namespace {

// Returns true, or false with errno set.
bool KeepTargetAttributes(const std::string& target, const std::string& temporary) {
  struct stat old {};
  if (stat(target.c_str(), &old) != 0) return true;  // no target, or the move will say why
  const int fd = open(temporary.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY);
  if (fd < 0) return false;
  // Owner first, since a change of owner may clear mode bits. Only root
  // may give a file away; a member of the old group may still set that.
  if (fchown(fd, old.st_uid, old.st_gid) != 0 && fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
    // Not permitted: the file stays this process's own.
  }
  // The permission bits alone: set-id and sticky bits mean nothing on a
  // text file, and a set-id bit must not pass to a file of another owner.
  // fchmod sets them exactly, whatever the umask.
  const bool kept = fchmod(fd, old.st_mode & 0777) == 0;
  const int error = errno;
  close(fd);
  errno = error;
  return kept;
}

}  // namespace

// POSIX rename has no passing sharing errors: it either works or fails.
Error ReplaceKeepingAttributes(const std::string& temporary, const std::string& target) {
  if (!KeepTargetAttributes(target, temporary) || rename(temporary.c_str(), target.c_str()) != 0) {
    return LastSystemError("replace " + target);
  }
  return {};
}

}  // namespace halvex

#pragma once

// The replacement that keeps what was set on the old file: the written
// temporary file takes the target's place with its mode, owner, group and
// extended attributes (POSIX ACLs among them), as far as they may be set.
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/xattr.h>
#endif

#include <string>

#include "platform/error.h"

namespace halvex {

// The calls that give the temporary file what is kept, each on its open
// descriptor: the system's own, or a test's, which may look at the file
// after each one (nobody may gain anything at any moment) or fail one.
struct MetadataCalls {
  int (*changeOwner)(int fd, uid_t owner, gid_t group) = fchown;
  int (*changeMode)(int fd, mode_t mode) = fchmod;
#ifdef __linux__
  int (*setAttribute)(int fd, const char* name, const void* value, size_t size,
                      int flags) = fsetxattr;
  int (*removeAttribute)(int fd, const char* name) = fremovexattr;
#endif
};

// `temporary` and `target` are names in the directory open as `directory`,
// which the calls that take only a path reach as `reachedAs`
// (HeldDirectoryPath); `written` is the temporary file's descriptor, held
// by its writer, or -1 for one whose writer shows none (it is then opened
// by its name); `shownTarget` names the target in a failure.
Error ReplaceKeepingMetadata(int directory, const std::string& reachedAs, int written,
                             const std::string& temporary, const std::string& target,
                             const std::string& shownTarget, const MetadataCalls& calls = {});

}  // namespace halvex

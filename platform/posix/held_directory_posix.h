#pragma once

// A directory of the POSIX file system, held by its open descriptor: every
// later call names a file relative to it (openat, fstatat, renameat), so
// that no path is looked up again after the check.
#include <sys/stat.h>

#include <string>
#include <utility>

#include "platform/posix/descriptor_posix.h"
#include "platform/file_system.h"

namespace halvex {

// The directory open as `directory`, as a path that the calls taking only
// a path (the extended attributes' *xattr, which refuse a descriptor
// opened only to find names) reach that same directory through: the
// kernel's own link to the descriptor. Where /proc is not there, `shown`,
// the directory's path, which is all there is.
inline std::string HeldDirectoryPath(int directory, const std::string& shown) {
  const std::string held = "/proc/self/fd/" + std::to_string(directory);
  struct stat info {};
  if (stat(held.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return held;
  return shown;
}

class PosixHeldDirectory final : public HeldDirectory {
 public:
  PosixHeldDirectory(std::string path, UniqueDescriptor fd)
      : HeldDirectory(std::move(path)), fd_(std::move(fd)) {}
  int Descriptor() const { return fd_.Get(); }
  // HeldDirectoryPath of this directory ("" being the root), looked up
  // once for the whole run rather than once a file.
  const std::string& ReachedAs() {
    if (reachedAs_.empty()) {
      reachedAs_ = HeldDirectoryPath(fd_.Get(), Path().empty() ? std::string("/") : Path());
    }
    return reachedAs_;
  }

 private:
  UniqueDescriptor fd_;
  std::string reachedAs_;
};

// The descriptor of a held directory that the POSIX file system made.
inline int DescriptorOf(HeldDirectory& directory) {
  return static_cast<PosixHeldDirectory&>(directory).Descriptor();
}

// The path by which the calls taking only a path reach a held directory
// that the POSIX file system made.
inline const std::string& ReachedAs(HeldDirectory& directory) {
  return static_cast<PosixHeldDirectory&>(directory).ReachedAs();
}

}  // namespace halvex

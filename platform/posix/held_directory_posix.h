#pragma once

// A directory of the POSIX file system, held by its open descriptor: every
// later call names a file relative to it (openat, fstatat, renameat), so
// that no path is looked up again after the check.
#include <string>
#include <utility>

#include "descriptor_posix.h"
#include "file_system.h"

namespace halvex {

class PosixHeldDirectory final : public HeldDirectory {
 public:
  PosixHeldDirectory(std::string path, UniqueDescriptor fd)
      : HeldDirectory(std::move(path)), fd_(std::move(fd)) {}
  int Descriptor() const { return fd_.Get(); }

 private:
  UniqueDescriptor fd_;
};

// The descriptor of a held directory that the POSIX file system made.
inline int DescriptorOf(HeldDirectory& directory) {
  return static_cast<PosixHeldDirectory&>(directory).Descriptor();
}

}  // namespace halvex

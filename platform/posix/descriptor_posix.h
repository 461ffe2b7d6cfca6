#pragma once

#include <dirent.h>
#include <unistd.h>

#include "unique_handle.h"

namespace halvex {

// An open file descriptor, closed when its owner goes.
struct DescriptorTraits {
  using Value = int;
  static constexpr Value Invalid() { return -1; }
  void Close(Value fd) const { close(fd); }
};
using UniqueDescriptor = UniqueHandle<DescriptorTraits>;

// A directory stream from opendir, closed with closedir.
struct DirectoryStreamTraits {
  using Value = DIR*;
  static constexpr Value Invalid() { return nullptr; }
  void Close(Value stream) const { closedir(stream); }
};
using UniqueDirectoryStream = UniqueHandle<DirectoryStreamTraits>;

}  // namespace halvex

#pragma once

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

}  // namespace halvex

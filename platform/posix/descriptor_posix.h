#pragma once

#include <dirent.h>
#include <unistd.h>

#include "platform/unique_handle.h"

namespace halvex {

// An open file descriptor, closed when its owner goes.
using UniqueDescriptor = UniqueHandle<HandleTraits<int, -1, close>>;
// A directory stream from opendir, closed with closedir.
using UniqueDirectoryStream = UniqueHandle<HandleTraits<DIR*, 0, closedir>>;

}  // namespace halvex

#pragma once

// The lock file's own platform code, behind FileSystem::TryLock and
// ReleaseLock of the system's file system.
#include <string>

#include "platform.h"

namespace halvex {

LockStatus TryLockFile(const std::string& path, FileSystem::Handle& handle, Error& failure);
void ReleaseLockFile(const std::string& path, FileSystem::Handle handle);

}  // namespace halvex

#pragma once

// Following the symbolic links (reparse points) on the way to a file that
// is to be replaced, as far as the user could have made them.
#include <string>

#include "file_system.h"

namespace halvex {

// FileSystem::FinalTarget of the system's file system.
Error FollowLinks(const std::string& path, std::string& target, UnfollowedLink& stop);

}  // namespace halvex

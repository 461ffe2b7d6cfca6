#pragma once

// Following the symbolic links on the way to a file that is to be
// replaced, as far as the user could have made them.
#include <string>

#include "file_system.h"

namespace halvex {

// Where a chain of symbolic links at `path` ends (a name that is no link,
// which need not exist), or, in `stop`, a link of it that is not to be
// followed. Returns true, or false with errno set.
bool FollowLinks(const std::string& path, std::string& target, UnfollowedLink& stop);

}  // namespace halvex

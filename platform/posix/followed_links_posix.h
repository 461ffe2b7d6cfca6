#pragma once

// Resolving the way to a directory and to a file that is to be replaced,
// one name at a time, following symbolic links by hand and only as far as
// the user or root made them.
#include <memory>
#include <string>

#include "platform/file_system.h"

namespace halvex {

// FileSystem::OpenDirectory and FinalTarget of the system's file system,
// with the link that is not followed in `stop` where there is one. Each
// returns true, or false with errno set (ELOOP for a chain of more links
// than the kernel follows).
bool OpenDirectoryWay(const std::string& path, std::unique_ptr<HeldDirectory>& directory,
                      UnfollowedLink& stop);
bool FollowLinks(HeldDirectory& directory, const std::string& name, FileWay& way,
                 UnfollowedLink& stop);

}  // namespace halvex

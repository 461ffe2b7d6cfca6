#pragma once

// Resolving the way to a directory and to a file that is to be replaced,
// one component and one link at a time, holding what was opened, and
// following links only as far as the user could have made them.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "file_system.h"
#include "handles_win32.h"

namespace halvex {

// A directory held by the handles of every component of its path (and of
// every link on the way and its target), none of them shared for
// deletion: while they are open no component can be renamed, moved or
// deleted, so that a name under the directory's path is a name in this
// very directory.
class Win32HeldDirectory final : public HeldDirectory {
 public:
  // `listing`: the handle among `held` of the directory itself, open for
  // listing it, or INVALID_HANDLE_VALUE where it could not be.
  Win32HeldDirectory(std::string path, std::vector<UniqueFileHandle> held, HANDLE listing)
      : HeldDirectory(std::move(path)), held_(std::move(held)), listing_(listing) {}

  HANDLE Listing() const { return listing_; }

 private:
  std::vector<UniqueFileHandle> held_;
  HANDLE listing_;
};

// FileSystem::OpenDirectory and FinalTarget of the system's file system,
// with the link that is not followed in `stop` where there is one.
Error OpenDirectoryWay(const std::string& path, std::unique_ptr<HeldDirectory>& directory,
                       UnfollowedLink& stop);
Error FollowLinks(HeldDirectory& directory, const std::string& name, FileWay& way,
                  UnfollowedLink& stop);

}  // namespace halvex

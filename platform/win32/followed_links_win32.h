#pragma once

// Resolving the way to a directory and to a file that is to be replaced,
// one component and one link at a time, holding what was opened, and
// following links only as far as the user could have made them.
#include <forward_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/file_system.h"
#include "platform/win32/handles_win32.h"

namespace halvex {

// A directory held by the handles of every component of its path (and of
// every link on the way and its target), none of them shared for
// deletion: while they are open no component can be renamed, moved or
// deleted, so that a name under the directory's path is a name in this
// very directory.
//
// It keeps its path as Win32's calls take it, made once when it was opened,
// and the path of each name asked for in it, made the first time: a run
// names each file several times (its link, the check, the new file, the
// move, the lock), and none of those converts it again.
class Win32HeldDirectory final : public HeldDirectory {
 public:
  // `full`: the directory's full path as the system resolved it, ending in
  // a separator. `listing`: the handle among `held` of the directory
  // itself, open for listing it, or INVALID_HANDLE_VALUE where it could
  // not be.
  Win32HeldDirectory(std::string_view path, std::wstring&& full,
                     std::vector<UniqueFileHandle>&& held, HANDLE listing)
      : HeldDirectory(std::string(path)),
        full_(std::move(full)),
        held_(std::move(held)),
        listing_(listing) {}

  HANDLE Listing() const { return listing_; }

  // `name` in this directory as Win32's calls take it: the directory's
  // full path and the name, in the extended-length form where the whole is
  // too long for the plain one. Kept, unchanged, for as long as the
  // directory is held.
  const std::wstring& Win32PathOf(const std::string& name);

 private:
  struct KnownName {
    std::string name;
    std::wstring path;
  };
  std::wstring full_;
  std::vector<UniqueFileHandle> held_;
  HANDLE listing_;
  // Each a node of its own, so that a path handed out stays where it is
  // while more are made.
  std::forward_list<KnownName> names_;
};

// FileSystem::OpenDirectory and FinalTarget of the system's file system.
Result<std::unique_ptr<HeldDirectory>> OpenDirectoryWay(const std::string& path);
Result<FileWay> FollowLinks(HeldDirectory& directory, const std::string& name);

}  // namespace halvex

#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace halvex {

// Where writing `path` goes, looked at once: its directory opened and held
// (FileSystem::OpenDirectory), and `path` itself in it or the file its
// symbolic links lead to (FileSystem::FinalTarget), for a writer of that
// one file. A link that must not be followed, on the way to the directory
// or in the file's chain, fails it LinkNotFollowed, as the file system
// answered; the platform's failures come through unchanged.
Result<FileWay> ResolveWriteTarget(std::string_view path, FileSystem& files);

// What the user is told of a link that was not followed: it names the
// link, says whose it is or where it leads, and what to do.
std::string UnfollowedLinkSentence(const UnfollowedLink& link);

// The directory part of a path and its last name, split at the last
// separator ("" for a name alone).
std::string_view DirectoryPart(std::string_view path);
std::string_view NamePart(std::string_view path);

}  // namespace halvex

#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform.h"

namespace halvex {

// Where writing `path` goes, looked at once: its directory opened and held
// (FileSystem::OpenDirectory), and `path` itself in it or the file its
// symbolic links lead to (FileSystem::FinalTarget), for a writer of that
// one file. A link that must not be followed, on the way to the directory
// or in the file's chain, is refused with a sentence that names it, says
// whose it is or where it leads, and what to do; the platform's failures
// come through unchanged.
Result<FileWay> ResolveWriteTarget(const std::string& path, FileSystem& files);

// The two halves of that look, for the run, which holds its toolbox
// directory for all its files, and for the lock of another installation:
// the directory at `path` opened and held, and the way to write `name` in
// a held directory. Where a link stops the way, the result's error is the
// refusal (its sentence names the link) and its `stop` keeps the link:
// this is the one place that decides that a link is not followed.
Result<DirectoryWay> OpenHeldDirectory(const std::string& path, FileSystem& files);
Result<FileWay> FindWriteTarget(HeldDirectory& directory, const std::string& name,
                                FileSystem& files);

// That refusal's sentences, for a link that was not followed.
std::string UnfollowedLinkSentence(const UnfollowedLink& link);

// The directory part of a path and its last name, split at the last
// separator ("" for a name alone).
std::string_view DirectoryPart(std::string_view path);
std::string_view NamePart(std::string_view path);

}  // namespace halvex

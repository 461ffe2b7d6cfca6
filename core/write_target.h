#pragma once

#include <string>
#include <string_view>

#include "platform.h"

namespace halvex {

// Where writing `path` goes: `path` itself, or the file its symbolic links
// lead to (FileSystem::FinalTarget). A link that must not be followed is
// refused with a sentence that names it, says whose it is or where it
// leads, and what to do; the platform's failures come through unchanged.
Result<std::string> ResolveWriteTarget(const std::string& path, FileSystem& files);

// That refusal's sentences, for a link that was not followed.
std::string UnfollowedLinkSentence(const UnfollowedLink& link);

// The directory part of a path and its last name, split at the last
// separator ("" for a name alone).
std::string_view DirectoryPart(std::string_view path);
std::string_view NamePart(std::string_view path);

}  // namespace halvex

#include "write_target.h"

#include "shortened_text.h"
#include "shown_text.h"

namespace halvex {

namespace {

std::string Quoted(std::string_view text) { return "\"" + ShortenedInTheMiddle(text) + "\""; }

// Windows takes either separator; POSIX only its own.
std::size_t LastSeparator(std::string_view path) {
#ifdef _WIN32
  return path.find_last_of("\\/");
#else
  return path.rfind('/');
#endif
}

constexpr char WhatToDo[] = "; it was left as it is. Remove it, then install again.";

}  // namespace

std::string UnfollowedLinkSentence(const UnfollowedLink& link) {
  const std::string named = Quoted(link.link) + " is a symbolic link ";
  switch (link.reason) {
    case UnfollowedLink::Reason::OtherOwner: {
      const std::string owner = link.ownerName.empty() ? "user ID " + link.ownerId : link.ownerName;
      return named + "that belongs to another user (" + owner +
             "): the installer does not write through a link that someone else could have put "
             "there" +
             WhatToDo;
    }
    case UnfollowedLink::Reason::LeadsToDirectory:
      return named + "to the directory " + Quoted(link.leadsTo) +
             ", which the file cannot replace" + WhatToDo;
    case UnfollowedLink::Reason::LeadsToSpecialFile:
      return named + "to " + Quoted(link.leadsTo) +
             ", a device or other special file, which the installer does not replace" + WhatToDo;
    case UnfollowedLink::Reason::None: break;
  }
  return {};
}

Result<std::string> ResolveWriteTarget(const std::string& path, FileSystem& files) {
  Result<std::string> resolved;
  Result<LinkTarget> found = files.FinalTarget(path);
  if (found.error) {
    resolved.error = std::move(found.error);
  } else if (found.value.stop.reason != UnfollowedLink::Reason::None) {
    resolved.error = Error::Refusal(UnfollowedLinkSentence(found.value.stop));
  } else {
    resolved.value = std::move(found.value.target);
  }
  return resolved;
}

std::string_view DirectoryPart(std::string_view path) {
  const std::size_t separator = LastSeparator(path);
  return separator == std::string_view::npos ? std::string_view() : path.substr(0, separator);
}

std::string_view NamePart(std::string_view path) {
  const std::size_t separator = LastSeparator(path);
  return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

}  // namespace halvex

#include "core/write_target.h"

#include "platform/joined_text.h"
#include "core/shortened_text.h"
#include "core/shown_text.h"

namespace halvex {

namespace {

std::string Quoted(std::string_view text) {
  return Joined({"\"", ShortenedInTheMiddle(text), "\""});
}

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
  const std::string named = Quoted(link.link);
  switch (link.reason) {
    case UnfollowedLink::Reason::OtherOwner: {
      const bool nameKnown = !link.ownerName.empty();
      return Joined({named, " is a symbolic link that belongs to another user (",
                     nameKnown ? "" : "user ID ", nameKnown ? link.ownerName : link.ownerId,
                     "): the installer does not write through a link that someone else could "
                     "have put there",
                     WhatToDo});
    }
    // Where it leads, and why the file cannot go there.
    case UnfollowedLink::Reason::LeadsToDirectory:
    case UnfollowedLink::Reason::LeadsToSpecialFile: {
      const bool directory = link.reason == UnfollowedLink::Reason::LeadsToDirectory;
      return Joined(
          {named, directory ? " is a symbolic link to the directory " : " is a symbolic link to ",
           Quoted(link.leadsTo),
           directory ? ", which the file cannot replace"
                     : ", a device or other special file, which the installer does not replace",
           WhatToDo});
    }
    case UnfollowedLink::Reason::None: break;
  }
  return {};
}

Result<FileWay> ResolveWriteTarget(std::string_view path, FileSystem& files) {
  Result<FileWay> resolved;
  // A name alone lies in the current directory, which FilePathIn cannot
  // spell (an empty directory is the root there).
  const bool alone = NamePart(path).size() == path.size();
  Result<std::unique_ptr<HeldDirectory>> directory =
      files.OpenDirectory(alone ? std::string(".") : std::string(DirectoryPart(path)));
  if (directory.error) {
    resolved.error = std::move(directory.error);
    return resolved;
  }
  std::unique_ptr<HeldDirectory> held = std::move(directory.value);
  resolved = files.FinalTarget(*held, std::string(NamePart(path)));
  // The file lies in the directory opened here: the way holds it now.
  if (!resolved.value.own) resolved.value.own = std::move(held);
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

#pragma once

// Whether a reparse point at a file's name is a link that writing may go
// through: the decision alone, from what the system said of it, so that it
// can be tried on every case (Wine shows no link as a reparse point).
#include <windows.h>

namespace halvex {

// What FinalTarget saw of a reparse point and of what it leads to.
struct SeenReparsePoint {
  DWORD tag = 0;                    // its reparse tag
  bool ownedByUser = false;         // its owner is the current token's user
  bool leadsToSomething = false;    // the name opens (a link to nothing does not)
  DWORD attributes = 0;             // of what it leads to
  DWORD fileType = FILE_TYPE_DISK;  // GetFileType of what it leads to
};

enum class LinkVerdict { NotALink, Follow, OtherOwner, LeadsToDirectory, LeadsToSpecialFile };

// A reparse point that is no link (a file that a cloud client,
// deduplication or compression keeps so) is the file itself. A link is
// followed only when it is the user's own, since anyone who may write the
// directory could have put another's there, and only to a file or to
// nothing.
inline LinkVerdict JudgeReparsePoint(const SeenReparsePoint& seen) {
  if (seen.tag != IO_REPARSE_TAG_SYMLINK && seen.tag != IO_REPARSE_TAG_MOUNT_POINT) {
    return LinkVerdict::NotALink;
  }
  if (!seen.ownedByUser) return LinkVerdict::OtherOwner;
  if (!seen.leadsToSomething) return LinkVerdict::Follow;
  if (seen.attributes & FILE_ATTRIBUTE_DIRECTORY) return LinkVerdict::LeadsToDirectory;
  if (seen.fileType != FILE_TYPE_DISK) return LinkVerdict::LeadsToSpecialFile;
  return LinkVerdict::Follow;
}

}  // namespace halvex

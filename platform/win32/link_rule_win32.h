#pragma once

// Whether a reparse point at a file's name is a link that writing may go
// through: the decision alone, from what the system said of it, so that it
// can be tried on every case (Wine shows no link as a reparse point).
#include <windows.h>

namespace halvex {

// Whether a reparse point with `tag` is a link: a symbolic link or a
// junction. Any other (a file that a cloud client, deduplication or
// compression keeps so) is the file itself.
inline bool IsLinkTag(DWORD tag) {
  return tag == IO_REPARSE_TAG_SYMLINK || tag == IO_REPARSE_TAG_MOUNT_POINT;
}

// Whether a link owned by `owner` is one that `user` could have made, as
// the kernel's rule on POSIX trusts root: the user's own, or the
// Administrators group's (an elevated prompt, where `mklink` mostly runs,
// gives what it makes to that group) or the system's. Only an
// administrator can give a file those owners.
inline bool IsTrustedLinkOwner(PSID owner, PSID user) {
  return EqualSid(owner, user) || IsWellKnownSid(owner, WinBuiltinAdministratorsSid) ||
         IsWellKnownSid(owner, WinLocalSystemSid);
}

// What FinalTarget saw of a reparse point and of what it leads to.
struct SeenReparsePoint {
  DWORD tag = 0;                    // its reparse tag
  bool ownerTrusted = false;        // IsTrustedLinkOwner of its owner and the token's user
  bool leadsToSomething = false;    // the name opens (a link to nothing does not)
  DWORD attributes = 0;             // of what it leads to
  DWORD fileType = FILE_TYPE_DISK;  // GetFileType of what it leads to
};

enum class LinkVerdict { NotALink, Follow, OtherOwner, LeadsToDirectory, LeadsToSpecialFile };

// A reparse point that is no link is the file itself. A link is followed
// only when its owner is trusted, since anyone who may write the
// directory could have put another's there, and only to a file or to
// nothing.
inline LinkVerdict JudgeReparsePoint(const SeenReparsePoint& seen) {
  if (!IsLinkTag(seen.tag)) return LinkVerdict::NotALink;
  if (!seen.ownerTrusted) return LinkVerdict::OtherOwner;
  if (!seen.leadsToSomething) return LinkVerdict::Follow;
  if (seen.attributes & FILE_ATTRIBUTE_DIRECTORY) return LinkVerdict::LeadsToDirectory;
  if (seen.fileType != FILE_TYPE_DISK) return LinkVerdict::LeadsToSpecialFile;
  return LinkVerdict::Follow;
}

}  // namespace halvex

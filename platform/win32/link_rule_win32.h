#pragma once

// Whether a reparse point at a file's name is a link that writing may go
// through: the decision alone, from what the system said of it, so that it
// can be tried on every case (Wine shows no link as a reparse point).
#include <windows.h>

#include <cstddef>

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
// administrator can give a file those owners. (Whether such a link is
// followed depends on its list too: MayFollowLinkOf.)
inline bool IsTrustedLinkOwner(PSID owner, PSID user) {
  return EqualSid(owner, user) || IsWellKnownSid(owner, WinBuiltinAdministratorsSid) ||
         IsWellKnownSid(owner, WinLocalSystemSid);
}

// Whose a link is, as far as following it goes.
enum class LinkOwner {
  TheUser,     // the user who runs the installer
  Privileged,  // the Administrators group or the system
  Other,
};

// The rights by which someone other than the link's owner could make a
// link point elsewhere or put another in its place while it keeps its
// owner: setting a reparse point asks for FILE_WRITE_DATA or
// FILE_WRITE_ATTRIBUTES on the link (MS-FSA, FSCTL_SET_REPARSE_POINT);
// DELETE moves it, also into the toolbox directory; WRITE_DAC and
// WRITE_OWNER give the rest. The generic rights that map to them count
// as they do.
inline constexpr ACCESS_MASK LinkChangingRights = FILE_WRITE_DATA | FILE_WRITE_ATTRIBUTES | DELETE |
                                                  WRITE_DAC | WRITE_OWNER | GENERIC_WRITE |
                                                  GENERIC_ALL;

// One entry of a link's own access control list, as the rule sees it.
struct LinkListEntry {
  bool allows = true;        // an allow entry (a deny one grants nothing)
  bool inheritOnly = false;  // only for what is made inside: no right on the link itself
  // Whether the entry's trustee is the user, the Administrators group,
  // the system, or the owner's rights (of a trusted owner): those who
  // could change the link in any case.
  bool trusteeTrusted = false;
  ACCESS_MASK rights = 0;
};

// Whether one entry lets someone other than the user, the administrators
// and the system change the link: an allow entry for anyone else with a
// right of LinkChangingRights. A deny entry is not weighed against it,
// so that what an entry's order could give away is counted as given.
inline bool LetsOthersChangeLink(const LinkListEntry& entry) {
  return entry.allows && !entry.inheritOnly && !entry.trusteeTrusted &&
         (entry.rights & LinkChangingRights) != 0;
}
// Whether anyone but those may change the link, by its list: a link
// without a list (which grants everyone everything) may be changed by
// anyone; otherwise where one of its entries lets them.
inline bool OthersMayChangeLink(bool hasList, const LinkListEntry* entries, std::size_t count) {
  if (!hasList) return true;
  for (std::size_t i = 0; i < count; ++i) {
    if (LetsOthersChangeLink(entries[i])) return true;
  }
  return false;
}

// A link is followed when it is the user's own, or the administrators'
// or the system's where nobody else may change it: such a link that
// another may write or delete is as good as that other's.
inline bool MayFollowLinkOf(LinkOwner owner, bool othersMayChange) {
  return owner == LinkOwner::TheUser || (owner == LinkOwner::Privileged && !othersMayChange);
}

// What FinalTarget saw of a reparse point and of what it leads to.
struct SeenReparsePoint {
  DWORD tag = 0;                    // its reparse tag
  bool ownerTrusted = false;        // MayFollowLinkOf its owner and its list
  bool leadsToSomething = false;    // the name opens (a link to nothing does not)
  DWORD attributes = 0;             // of what it leads to
  DWORD fileType = FILE_TYPE_DISK;  // GetFileType of what it leads to
  // A component of a directory's path (a junction or a link to a
  // directory on the way) rather than the file's own name.
  bool onTheWay = false;
};

enum class LinkVerdict { NotALink, Follow, OtherOwner, LeadsToDirectory, LeadsToSpecialFile };

// A reparse point that is no link is the file itself. A link is followed
// only when its owner is trusted, since anyone who may write the
// directory could have put another's there; at a file's name only to a
// file or to nothing, on the way to a directory only to a directory.
inline LinkVerdict JudgeReparsePoint(const SeenReparsePoint& seen) {
  if (!IsLinkTag(seen.tag)) return LinkVerdict::NotALink;
  if (!seen.ownerTrusted) return LinkVerdict::OtherOwner;
  if (seen.onTheWay) {
    // What the way opens next says what a link to a file or to nothing is.
    return LinkVerdict::Follow;
  }
  if (!seen.leadsToSomething) return LinkVerdict::Follow;
  if (seen.attributes & FILE_ATTRIBUTE_DIRECTORY) return LinkVerdict::LeadsToDirectory;
  if (seen.fileType != FILE_TYPE_DISK) return LinkVerdict::LeadsToSpecialFile;
  return LinkVerdict::Follow;
}

}  // namespace halvex

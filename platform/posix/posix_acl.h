#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace halvex {

// The extended attribute that holds a file's POSIX access ACL.
inline constexpr char AccessAclAttribute[] = "system.posix_acl_access";
// And the one of a directory's default ACL, which its new files get.
inline constexpr char DefaultAclAttribute[] = "system.posix_acl_default";

// The mode a replaced file may take when the old file's access ACL (the
// attribute's value, as Linux stores it) could not be set on it. With an
// ACL, the mode's group bits are the ACL's mask, the most that anyone
// named in it may do; without it they would be the owning group's own.
// So the group bits become what the old ACL let the owning group do (its
// entry, within the mask), and nobody gains: those named in the list lose
// their entries instead. A value that cannot be read gives no group bits.
mode_t ModeWithoutAccessAcl(mode_t mode, std::string_view acl);

// Where a file could not be given its old group, the owning group is
// another one, whose members had on the old file only what everyone else
// had (or what the list named them for): the group bits, or the owning
// group's entry of an access ACL, keep only what the old file gave
// others. The ACL is changed in place; false for one that cannot be read,
// which is then left as it was.
mode_t NarrowedForAnotherGroup(mode_t mode);
bool AclForAnotherGroup(std::string& acl);

// The permission bits that a file created with `requested` gets in a
// directory whose default ACL is `defaults`: each class's entry (the mask
// for the group class, where there is one) within `requested`. False for
// a value that cannot be read.
bool ModeFromDefaultAcl(std::string_view defaults, mode_t requested, mode_t& mode);

// The access ACL of a lock file in a directory whose access ACL is
// `directory`: read and write for each entry that may write the directory
// (within the mask), nothing for the others, and a mask of what is left.
// False for a value that cannot be read.
bool LockAclFor(std::string_view directory, std::string& lock);

}  // namespace halvex

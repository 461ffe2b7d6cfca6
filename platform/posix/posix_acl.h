#pragma once

#include <sys/types.h>

#include <string_view>

namespace halvex {

// The extended attribute that holds a file's POSIX access ACL.
inline constexpr char AccessAclAttribute[] = "system.posix_acl_access";

// The mode a replaced file may take when the old file's access ACL (the
// attribute's value, as Linux stores it) could not be set on it. With an
// ACL, the mode's group bits are the ACL's mask, the most that anyone
// named in it may do; without it they would be the owning group's own.
// So the group bits become what the old ACL let the owning group do (its
// entry, within the mask), and nobody gains: those named in the list lose
// their entries instead. A value that cannot be read gives no group bits.
mode_t ModeWithoutAccessAcl(mode_t mode, std::string_view acl);

}  // namespace halvex

#include "posix_acl.h"

#include <cstdint>

namespace halvex {

namespace {

// As <linux/posix_acl_xattr.h> lays it out: a little-endian version, then
// entries of a tag, the permissions and an id.
constexpr std::uint32_t AclVersion = 2;
constexpr std::size_t HeaderSize = 4;
constexpr std::size_t EntrySize = 8;
constexpr unsigned GroupObjectTag = 0x04;
constexpr unsigned MaskTag = 0x10;

unsigned LittleEndian(std::string_view bytes, std::size_t at, std::size_t size) {
  unsigned value = 0;
  for (std::size_t i = size; i-- > 0;) {
    value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  }
  return value;
}

}  // namespace

mode_t ModeWithoutAccessAcl(mode_t mode, std::string_view acl) {
  const mode_t withoutGroup = mode & ~static_cast<mode_t>(070);
  if (acl.size() < HeaderSize || (acl.size() - HeaderSize) % EntrySize != 0 ||
      LittleEndian(acl, 0, 4) != AclVersion) {
    return withoutGroup;
  }
  unsigned group = 0, mask = 7;
  bool groupSeen = false;
  for (std::size_t at = HeaderSize; at < acl.size(); at += EntrySize) {
    const unsigned tag = LittleEndian(acl, at, 2);
    const unsigned permissions = LittleEndian(acl, at + 2, 2) & 7;
    if (tag == GroupObjectTag) {
      group = permissions;
      groupSeen = true;
    } else if (tag == MaskTag) {
      mask = permissions;
    }
  }
  if (!groupSeen) return withoutGroup;
  return withoutGroup | static_cast<mode_t>((group & mask) << 3);
}

}  // namespace halvex

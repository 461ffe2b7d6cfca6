#include "platform/posix/posix_acl.h"

#include <cstdint>

namespace halvex {

namespace {

// As <linux/posix_acl_xattr.h> lays it out: a little-endian version, then
// entries of a tag, the permissions and an id.
constexpr std::uint32_t AclVersion = 2;
constexpr std::size_t HeaderSize = 4;
constexpr std::size_t EntrySize = 8;
constexpr unsigned GroupObjectTag = 0x04;
constexpr unsigned UserObjectTag = 0x01;
constexpr unsigned MaskTag = 0x10;
constexpr unsigned OtherTag = 0x20;

unsigned LittleEndian(std::string_view bytes, std::size_t at, std::size_t size) {
  unsigned value = 0;
  for (std::size_t i = size; i-- > 0;) {
    value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  }
  return value;
}

bool Readable(std::string_view acl) {
  return acl.size() >= HeaderSize && (acl.size() - HeaderSize) % EntrySize == 0 &&
         LittleEndian(acl, 0, 4) == AclVersion;
}

// The permissions of the entry tagged `tag`, or -1 where there is none.
int PermissionsOf(std::string_view acl, unsigned tag) {
  for (std::size_t at = HeaderSize; at < acl.size(); at += EntrySize) {
    if (LittleEndian(acl, at, 2) == tag) return static_cast<int>(LittleEndian(acl, at + 2, 2) & 7);
  }
  return -1;
}

}  // namespace

mode_t NarrowedForAnotherGroup(mode_t mode) {
  return (mode & ~static_cast<mode_t>(070)) | (mode & ((mode & 07) << 3));
}

bool AclForAnotherGroup(std::string& acl) {
  const int others = Readable(acl) ? PermissionsOf(acl, OtherTag) : -1;
  if (others < 0) return false;
  for (std::size_t at = HeaderSize; at < acl.size(); at += EntrySize) {
    if (LittleEndian(acl, at, 2) != GroupObjectTag) continue;
    const unsigned narrowed = LittleEndian(acl, at + 2, 2) & 7 & static_cast<unsigned>(others);
    acl[at + 2] = static_cast<char>(narrowed);
    acl[at + 3] = 0;
  }
  return true;
}

bool ModeFromDefaultAcl(std::string_view defaults, mode_t requested, mode_t& mode) {
  if (!Readable(defaults)) return false;
  const int owner = PermissionsOf(defaults, UserObjectTag);
  const int mask = PermissionsOf(defaults, MaskTag);
  const int group = mask >= 0 ? mask : PermissionsOf(defaults, GroupObjectTag);
  const int others = PermissionsOf(defaults, OtherTag);
  if (owner < 0 || group < 0 || others < 0) return false;
  mode = requested & static_cast<mode_t>(owner << 6 | group << 3 | others);
  return true;
}

bool LockAclFor(std::string_view directory, std::string& lock) {
  if (!Readable(directory)) return false;
  const int mask = PermissionsOf(directory, MaskTag);
  constexpr unsigned Write = 2, ReadWrite = 6;
  lock.assign(directory);
  unsigned lockMask = 0;
  for (std::size_t at = HeaderSize; at < lock.size(); at += EntrySize) {
    const unsigned tag = LittleEndian(lock, at, 2);
    if (tag == MaskTag) continue;
    unsigned permissions = LittleEndian(lock, at + 2, 2);
    // The owner and everyone else are not within the mask.
    if (tag != UserObjectTag && tag != OtherTag && mask >= 0) {
      permissions &= static_cast<unsigned>(mask);
    }
    const unsigned given = (permissions & Write) ? ReadWrite : 0;
    if (tag != UserObjectTag && tag != OtherTag) lockMask |= given;
    lock[at + 2] = static_cast<char>(given);
    lock[at + 3] = 0;
  }
  for (std::size_t at = HeaderSize; at < lock.size(); at += EntrySize) {
    if (LittleEndian(lock, at, 2) == MaskTag) {
      lock[at + 2] = static_cast<char>(lockMask);
      lock[at + 3] = 0;
    }
  }
  return true;
}

mode_t ModeWithoutAccessAcl(mode_t mode, std::string_view acl) {
  const mode_t withoutGroup = mode & ~static_cast<mode_t>(070);
  if (!Readable(acl)) return withoutGroup;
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

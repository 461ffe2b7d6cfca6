#include "platform/win32/access_list_win32.h"

#include <cstring>
#include <initializer_list>

namespace halvex {

namespace {

constexpr std::uint32_t AllFileRights = FILE_ALL_ACCESS;  // standard and specific rights

// The groups every local user is in, as SIDs: S-1-1-0, S-1-5-11 and
// S-1-5-32-545.
constexpr BYTE Everyone[] = {1, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0};
constexpr BYTE AuthenticatedUsers[] = {1, 1, 0, 0, 0, 0, 0, 5, 11, 0, 0, 0};
constexpr BYTE Users[] = {1, 2, 0, 0, 0, 0, 0, 5, 32, 0, 0, 0, 0x21, 0x02, 0, 0};

bool SameSid(const void* a, const void* b) {
  const auto* left = static_cast<const SID*>(a);
  const auto* right = static_cast<const SID*>(b);
  return left->SubAuthorityCount == right->SubAuthorityCount &&
         std::memcmp(a, b, 8 + 4 * static_cast<std::size_t>(left->SubAuthorityCount)) == 0;
}

// The trustees a user holds, as far as the comparison goes: one named in a
// list (or none), and Everyone, with or without the other groups every
// local user is in.
struct Token {
  const void* trustee;  // nullptr: anyone, as Everyone alone
  bool inLocalGroups;   // Authenticated Users and Users too
  bool Holds(const void* sid) const {
    return (trustee && SameSid(trustee, sid)) || SameSid(Everyone, sid) ||
           (inLocalGroups && (SameSid(AuthenticatedUsers, sid) || SameSid(Users, sid)));
  }
};

// The most a trustee named in a list may hold: it with the groups every
// local user is in; none (nullptr): anyone, as Everyone alone.
Token WidestTokenOf(const void* trustee) { return {trustee, trustee != nullptr}; }

// The least: it and Everyone, which every token holds (an anonymous or a
// guest logon is in neither Users nor Authenticated Users).
Token LeastTokenOf(const void* trustee) { return {trustee, false}; }

// The rights `list`'s first `entries` entries grant `token`.
std::uint32_t Granted(const AccessList& list, const Token& token, std::size_t entries) {
  // No list at all (which has no entries) lets everyone do all.
  std::uint32_t granted = list.everyoneMayDoAll ? AllFileRights : 0;
  std::uint32_t denied = 0;
  for (std::size_t i = 0; i < entries && i < list.count; ++i) {
    const AccessEntry& entry = list.entries[i];
    if (!token.Holds(entry.trustee)) continue;
    // The first entry to speak of a right decides it.
    if (entry.allows) {
      granted |= entry.rights & ~denied;
    } else {
      denied |= entry.rights & ~granted;
    }
  }
  return granted;
}

std::uint32_t Granted(const AccessList& list, const Token& token) {
  return Granted(list, token, list.count);
}

// Whether `entry`, an allow, is one of `list`'s first `entries` allows
// (its trustee with at least its rights).
bool AllowedBefore(const AccessEntry& entry, const AccessList& list, std::size_t entries) {
  for (std::size_t i = 0; i < entries && i < list.count; ++i) {
    const AccessEntry& earlier = list.entries[i];
    if (earlier.allows && SameSid(earlier.trustee, entry.trustee) &&
        (entry.rights & ~earlier.rights) == 0) {
      return true;
    }
  }
  return false;
}

// Whether a deny entry of `old` that denied its trustee something is not
// denied as surely by `inherited`: by a deny of that trustee that no allow
// comes before which did not come before it in `old` too. The trustee may
// be in a group that either list allows, whose members cannot be seen
// here, so a deny that comes later, or not at all, may let it in. What
// only `runner` was denied does not count.
bool LosesADeny(const AccessList& inherited, const AccessList& old, const SID* runner) {
  for (std::size_t i = 0; i < old.count; ++i) {
    const AccessEntry& entry = old.entries[i];
    if (entry.allows || (runner && SameSid(entry.trustee, runner))) continue;
    // Rights already granted to the trustee before it are not denied.
    const std::uint32_t denied = entry.rights & ~Granted(old, WidestTokenOf(entry.trustee), i);
    std::uint32_t stillDenied = 0;
    for (std::size_t j = 0; j < inherited.count; ++j) {
      const AccessEntry& kept = inherited.entries[j];
      if (kept.allows) {
        if (!AllowedBefore(kept, old, i)) break;
      } else if (SameSid(kept.trustee, entry.trustee)) {
        stillDenied |= kept.rights;
      }
    }
    if (denied & ~stillDenied) return true;
  }
  return false;
}

}  // namespace

std::uint32_t FileRights(std::uint32_t mask) {
  std::uint32_t rights = mask & AllFileRights;
  if (mask & GENERIC_READ) rights |= FILE_GENERIC_READ;
  if (mask & GENERIC_WRITE) rights |= FILE_GENERIC_WRITE;
  if (mask & GENERIC_EXECUTE) rights |= FILE_GENERIC_EXECUTE;
  if (mask & (GENERIC_ALL | MAXIMUM_ALLOWED)) rights |= AllFileRights;
  return rights;
}

bool GivesMoreAccess(const AccessList& inherited, const AccessList& old, const SID* runner) {
  if (inherited.unknownAllows || old.unknownDenies || LosesADeny(inherited, old, runner)) return true;
  const auto more = [&](const void* trustee) {
    if (trustee && runner && SameSid(trustee, runner)) return false;
    // In the groups every local user is in, or in Everyone alone: neither
    // may gain.
    for (const Token& token : {WidestTokenOf(trustee), LeastTokenOf(trustee)}) {
      if (Granted(inherited, token) & ~Granted(old, token)) return true;
    }
    return false;
  };
  if (more(nullptr) || more(Users) || more(AuthenticatedUsers)) return true;
  for (std::size_t i = 0; i < inherited.count; ++i) {
    if (more(inherited.entries[i].trustee)) return true;
  }
  for (std::size_t i = 0; i < old.count; ++i) {
    if (more(old.entries[i].trustee)) return true;
  }
  return false;
}

void AccessList::Add(const AccessEntry& entry) {
  if (count < MostEntries) {
    entries[count++] = entry;
  } else {
    (entry.allows ? unknownAllows : unknownDenies) = true;
  }
}

bool DaclOf(PSECURITY_DESCRIPTOR descriptor, PACL& acl) {
  BOOL present = FALSE;
  BOOL defaulted = FALSE;
  acl = nullptr;
  if (!GetSecurityDescriptorDacl(descriptor, &present, &acl, &defaulted)) return false;
  if (!present) acl = nullptr;
  return true;
}

bool ReadAccessList(PSECURITY_DESCRIPTOR descriptor, AccessList& list) {
  PACL acl;
  if (!DaclOf(descriptor, acl)) return false;
  if (acl == nullptr) {
    list.everyoneMayDoAll = true;
    return true;
  }
  for (DWORD index = 0; index < acl->AceCount; ++index) {
    void* ace = nullptr;
    if (!GetAce(acl, index, &ace)) return false;
    const auto* header = static_cast<const ACE_HEADER*>(ace);
    if (header->AceFlags & INHERIT_ONLY_ACE) continue;  // for what the file would pass on
    switch (header->AceType) {
      case ACCESS_ALLOWED_ACE_TYPE:
      case ACCESS_DENIED_ACE_TYPE: {
        // Allow and deny entries share one layout.
        const auto* entry = static_cast<const ACCESS_ALLOWED_ACE*>(ace);
        list.Add({header->AceType == ACCESS_ALLOWED_ACE_TYPE,
                  reinterpret_cast<const SID*>(&entry->SidStart), FileRights(entry->Mask)});
        break;
      }
      // Callback and object entries are noted, not weighed; audit and
      // other entries grant and deny nothing.
      case ACCESS_ALLOWED_CALLBACK_ACE_TYPE:
      case ACCESS_ALLOWED_OBJECT_ACE_TYPE:
      case ACCESS_ALLOWED_CALLBACK_OBJECT_ACE_TYPE: list.unknownAllows = true; break;
      case ACCESS_DENIED_CALLBACK_ACE_TYPE:
      case ACCESS_DENIED_OBJECT_ACE_TYPE:
      case ACCESS_DENIED_CALLBACK_OBJECT_ACE_TYPE: list.unknownDenies = true; break;
      default: break;
    }
  }
  return true;
}

}  // namespace halvex

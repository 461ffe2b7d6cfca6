#include "access_list_win32.h"

#include <sddl.h>

#include <algorithm>

#include "handles_win32.h"
#include "utf16_win32.h"

namespace halvex {

namespace {

constexpr std::uint32_t AllFileRights = FILE_ALL_ACCESS;  // standard and specific rights
constexpr const char* Everyone = "S-1-1-0";
constexpr const char* AuthenticatedUsers = "S-1-5-11";
constexpr const char* Users = "S-1-5-32-545";

// The trustees a user holds, as far as the comparison goes: one named in a
// list, with the groups every local user is in.
using Token = std::vector<std::string>;

bool Holds(const Token& token, const std::string& trustee) {
  return std::find(token.begin(), token.end(), trustee) != token.end();
}

std::uint32_t Granted(const AccessList& list, const Token& token) {
  if (list.everyoneMayDoAll) return AllFileRights;
  std::uint32_t granted = 0;
  std::uint32_t denied = 0;
  for (const AccessEntry& entry : list.entries) {
    if (!Holds(token, entry.trustee)) continue;
    // The first entry to speak of a right decides it.
    if (entry.allows) {
      granted |= entry.rights & ~denied;
    } else {
      denied |= entry.rights & ~granted;
    }
  }
  return granted;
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

bool GivesMoreAccess(const AccessList& inherited, const AccessList& old) {
  if (inherited.unknownAllows || old.unknownDenies) return true;
  const auto more = [&](const Token& token) {
    return (Granted(inherited, token) & ~Granted(old, token)) != 0;
  };
  if (more({Everyone}) || more({Everyone, AuthenticatedUsers, Users})) return true;
  for (const AccessList* list : {&inherited, &old}) {
    for (const AccessEntry& entry : list->entries) {
      if (more({entry.trustee, Everyone, AuthenticatedUsers, Users})) return true;
    }
  }
  return false;
}

bool ReadAccessList(PSECURITY_DESCRIPTOR descriptor, AccessList& list) {
  BOOL present = FALSE;
  BOOL defaulted = FALSE;
  PACL acl = nullptr;
  if (!GetSecurityDescriptorDacl(descriptor, &present, &acl, &defaulted)) return false;
  list = AccessList();
  if (!present || acl == nullptr) {
    list.everyoneMayDoAll = true;
    return true;
  }
  for (DWORD index = 0; index < acl->AceCount; ++index) {
    void* ace = nullptr;
    if (!GetAce(acl, index, &ace)) return false;
    const auto* header = static_cast<const ACE_HEADER*>(ace);
    if (header->AceFlags & INHERIT_ONLY_ACE) continue;  // for what the file would pass on
    const bool allows = header->AceType == ACCESS_ALLOWED_ACE_TYPE;
    if (!allows && header->AceType != ACCESS_DENIED_ACE_TYPE) {
      // Callback and object entries are noted, not weighed; audit and
      // other entries grant and deny nothing.
      switch (header->AceType) {
        case ACCESS_ALLOWED_CALLBACK_ACE_TYPE:
        case ACCESS_ALLOWED_OBJECT_ACE_TYPE:
        case ACCESS_ALLOWED_CALLBACK_OBJECT_ACE_TYPE: list.unknownAllows = true; break;
        case ACCESS_DENIED_CALLBACK_ACE_TYPE:
        case ACCESS_DENIED_OBJECT_ACE_TYPE:
        case ACCESS_DENIED_CALLBACK_OBJECT_ACE_TYPE: list.unknownDenies = true; break;
        default: break;
      }
      continue;
    }
    // Allow and deny entries share one layout.
    const auto* entry = static_cast<const ACCESS_ALLOWED_ACE*>(ace);
    wchar_t* text = nullptr;
    if (!ConvertSidToStringSidW(const_cast<DWORD*>(&entry->SidStart), &text)) return false;
    const UniqueLocalMemory owned(text);
    list.entries.push_back({allows, FromUtf16(text), FileRights(entry->Mask)});
  }
  return true;
}

}  // namespace halvex

#pragma once

// A file's access control list as the replacement weighs it: whether the
// list a new file inherits would let anyone do more with it than the old
// file's list did.
#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace halvex {

// One entry that applies to the file itself (entries only for what the
// file would pass on are left out), its rights in the file's own terms.
struct AccessEntry {
  bool allows;         // an allow entry, else a deny entry
  const SID* trustee;  // within the descriptor the list was read from
  std::uint32_t rights;
};

struct AccessList {
  bool everyoneMayDoAll = false;  // no list at all (a null DACL)
  // Entries of a kind not weighed here (callback and object entries, and
  // any beyond the most a list here holds).
  bool unknownAllows = false;
  bool unknownDenies = false;
  static constexpr std::size_t MostEntries = 64;
  AccessEntry entries[MostEntries];
  std::size_t count = 0;

  // Appends an entry, or notes one that is not weighed.
  void Add(const AccessEntry& entry);
};

// `mask` with its generic rights spelled out as a file's specific ones,
// and only the rights a file has.
std::uint32_t FileRights(std::uint32_t mask);

// Whether someone other than `runner` (the user who runs the installer,
// whom the inherited list of a file it makes may name as its creator, or
// nullptr) may do more with a file under `inherited` than under `old`:
// for everyone, and for each trustee either list names, the rights each
// list grants are compared, deny entries taken in their order as Windows
// does. A trustee may be in the groups every local user is in (Everyone,
// Authenticated Users, Users) or only in Everyone (ANONYMOUS LOGON, a
// guest): both lists are weighed for each trustee with all of them and
// again with the trustee and Everyone alone, so that what a trustee
// outside Users had no share of before counts when it gains it. An entry that cannot be
// weighed counts as more: an allow in `inherited`, a deny in `old`; and so
// does a deny in `old` that `inherited` does not make before any allow,
// since its trustee may be in a group either list allows.
bool GivesMoreAccess(const AccessList& inherited, const AccessList& old,
                     const SID* runner = nullptr);

// The access control list of a security descriptor read with
// DACL_SECURITY_INFORMATION, in `acl`: nullptr where it has none (a null
// DACL, which lets everyone do all). False if it cannot be read.
bool DaclOf(PSECURITY_DESCRIPTOR descriptor, PACL& acl);

// The list of a security descriptor read with DACL_SECURITY_INFORMATION;
// its entries point into `descriptor`. False if it cannot be read.
bool ReadAccessList(PSECURITY_DESCRIPTOR descriptor, AccessList& list);

}  // namespace halvex

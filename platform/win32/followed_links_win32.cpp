#include "followed_links_win32.h"

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "handles_win32.h"
#include "link_rule_win32.h"
#include "long_path_win32.h"
#include "utf16_win32.h"

namespace halvex {

namespace {

// Who owns the file open as `file`: the SID's account name ("" when it
// has none) and its string form, and whether the current token's user may
// trust it (IsTrustedLinkOwner). Returns true, or false with the system's
// last error set.
bool OwnerOf(HANDLE file, UnfollowedLink& owner, bool& trusted) {
  PSID sid = nullptr;  // inside the descriptor
  UniqueLocalMemory descriptor;
  const DWORD error = GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &sid,
                                      nullptr, nullptr, nullptr, descriptor.Put());
  if (error != ERROR_SUCCESS) {
    SetLastError(error);
    return false;
  }
  UniqueKernelHandle tokenOwner;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, tokenOwner.Put())) return false;
  const HANDLE token = tokenOwner.Get();
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<BYTE> user(size);
  if (size == 0 || !GetTokenInformation(token, TokenUser, user.data(), size, &size)) return false;
  trusted = IsTrustedLinkOwner(sid, reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid);
  if (trusted) return true;
  wchar_t name[256], domain[256];
  DWORD nameLength = 256, domainLength = 256;
  SID_NAME_USE use{};
  if (LookupAccountSidW(nullptr, sid, name, &nameLength, domain, &domainLength, &use)) {
    owner.ownerName = FromUtf16(domainLength ? std::wstring(domain) + L"\\" + name : name);
  }
  UniqueLocalMemory text;
  if (ConvertSidToStringSidW(sid, reinterpret_cast<wchar_t**>(text.Put()))) {
    owner.ownerId = FromUtf16(static_cast<const wchar_t*>(text.Get()));
  }
  return true;
}

// The path of the file open as `file`, as the system resolved it.
bool FinalPathOf(HANDLE file, std::string& path) {
  std::wstring final(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        GetFinalPathNameByHandleW(file, final.data(), static_cast<DWORD>(final.size()),
                                  FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0) return false;
    if (length < final.size()) {
      final.resize(length);
      break;
    }
    final.resize(length);
  }
  // Shown to the user as the "Wrote" line's file: without "\\?\".
  path = FromUtf16(PlainFormOf(final));
  return true;
}

}  // namespace

// A symbolic link is a reparse point; the system follows it when the file
// is opened, and says where it ended. What the link is and what it leads
// to are looked at first, and JudgeReparsePoint decides.
Error FollowLinks(const std::string& path, std::string& target, UnfollowedLink& stop) {
  target = path;
  stop = {};
  const std::wstring name = Win32Path(path);
  const DWORD attributes = GetFileAttributesW(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    return {};
  }
  constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  SeenReparsePoint seen;
  UnfollowedLink owner;
  {
    const UniqueFileHandle link(CreateFileW(
        name.c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES, ShareAll, nullptr, OPEN_EXISTING,
        FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if (!link ||
        !GetFileInformationByHandleEx(link.Get(), FileAttributeTagInfo, &tag, sizeof tag)) {
      return LastSystemError("follow " + path);
    }
    // No link (a cloud placeholder, a deduplicated file): the file itself,
    // with nothing more to look at that could fail its writing.
    if (!IsLinkTag(tag.ReparseTag)) return {};
    if (!OwnerOf(link.Get(), owner, seen.ownerTrusted)) return LastSystemError("follow " + path);
    seen.tag = tag.ReparseTag;
  }
  const UniqueFileHandle file(CreateFileW(name.c_str(), 0, ShareAll, nullptr, OPEN_EXISTING,
                                          FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (file) {
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(file.Get(), &information)) {
      return LastSystemError("follow " + path);
    }
    seen.leadsToSomething = true;
    seen.attributes = information.dwFileAttributes;
    seen.fileType = GetFileType(file.Get());
  } else if (GetLastError() != ERROR_FILE_NOT_FOUND && GetLastError() != ERROR_PATH_NOT_FOUND) {
    return LastSystemError("follow " + path);
  }
  const LinkVerdict verdict = JudgeReparsePoint(seen);
  switch (verdict) {
    case LinkVerdict::NotALink: return {};
    case LinkVerdict::OtherOwner:
      stop = std::move(owner);
      stop.reason = UnfollowedLink::Reason::OtherOwner;
      stop.link = path;
      return {};
    case LinkVerdict::LeadsToDirectory:
    case LinkVerdict::LeadsToSpecialFile:
      stop.reason = verdict == LinkVerdict::LeadsToDirectory
                        ? UnfollowedLink::Reason::LeadsToDirectory
                        : UnfollowedLink::Reason::LeadsToSpecialFile;
      stop.link = path;
      if (!FinalPathOf(file.Get(), stop.leadsTo)) stop.leadsTo = path;
      return {};
    case LinkVerdict::Follow: break;
  }
  // A link that leads nowhere: the move replaces the link itself.
  if (!file) return {};
  if (!FinalPathOf(file.Get(), target)) return LastSystemError("follow " + path);
  return {};
}

}  // namespace halvex

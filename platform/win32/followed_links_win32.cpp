#include "platform/win32/followed_links_win32.h"

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>
#include <winioctl.h>

#include <cstring>
#include <cwchar>
#include <string>
#include <utility>
#include <vector>

#include "platform/win32/handles_win32.h"
#include "platform/win32/link_rule_win32.h"
#include "platform/win32/long_path_win32.h"
#include "platform/path_text.h"
#include "platform/win32/utf16_win32.h"

namespace halvex {

namespace {

// As many links as the system follows in one name before it gives up.
constexpr int MostLinks = 63;

// A component held: readable by others and open to their writes into it,
// never to its deletion or renaming. (A rename in a directory opens it
// for writing its entries, so FILE_SHARE_WRITE stays.)
constexpr DWORD HeldSharing = FILE_SHARE_READ | FILE_SHARE_WRITE;
// A link held while it is followed: nobody may open it to write its
// target meanwhile, nor delete or rename it.
constexpr DWORD LinkSharing = FILE_SHARE_READ;
constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr DWORD AsItIs = FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS;

// The extended-length form of the full path `name`, in place, where it is
// too long for the plain one that CreateFileW takes.
void MakeOpenable(std::wstring& name) {
  if (name.size() >= MAX_PATH - 12) MakeExtendedLength(name);
}

// How much of a full path is its root, which is never opened: "C:\",
// "\\server\share\", and their extended-length forms.
std::size_t RootLength(std::wstring_view full) {
  // Each form's start, tried longest first; a path in none is a drive's.
  struct RootForm {
    std::wstring_view start;
    bool unc;
  };
  constexpr RootForm Forms[] = {
      {L"\\\\?\\UNC\\", true}, {L"\\\\?\\", false}, {L"\\\\", true}};
  std::size_t start = 0;
  bool unc = false;
  for (const RootForm& form : Forms) {
    if (StartsWith(full, form.start)) {
      start = form.start.size();
      unc = form.unc;
      break;
    }
  }
  if (!unc) return full.size() >= start + 3 && full[start + 1] == L':' ? start + 3 : full.size();
  const std::size_t server = full.find(L'\\', start);
  if (server == std::wstring_view::npos) return full.size();
  const std::size_t share = full.find(L'\\', server + 1);
  return share == std::wstring_view::npos ? full.size() : share + 1;
}

// Whether the link open as `link`, with `tag`, is followed by who owns it:
// the token's user may follow it (MayFollowLinkOf, with the link's own
// list), judged on the way to a directory (`onTheWay`) or at a file's name
// (JudgeReparsePoint). Where it is not, `stop` says so, with the owner's
// account name ("" when it has none) and SID; the caller names the link.
// Returns the system's error, or ERROR_SUCCESS.
DWORD JudgeOwner(HANDLE link, DWORD tag, bool onTheWay, UnfollowedLink& stop) {
  PSID sid = nullptr;  // inside the descriptor
  PACL list = nullptr;
  UniqueLocalMemory descriptor;
  const DWORD error =
      GetSecurityInfo(link, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                      &sid, nullptr, &list, nullptr, descriptor.Put());
  if (error != ERROR_SUCCESS) return error;
  UniqueKernelHandle token;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.Put())) return GetLastError();
  // The token's user, with room for the longest SID there is.
  alignas(TOKEN_USER) BYTE user[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
  DWORD size = 0;
  if (!GetTokenInformation(token.Get(), TokenUser, user, sizeof user, &size)) {
    return GetLastError();
  }
  const PSID userSid = reinterpret_cast<TOKEN_USER*>(user)->User.Sid;
  const LinkOwner whose = EqualSid(sid, userSid)             ? LinkOwner::TheUser
                          : IsTrustedLinkOwner(sid, userSid) ? LinkOwner::Privileged
                                                             : LinkOwner::Other;
  // What the list's absence says, then what each of its entries adds.
  bool othersMayChange = OthersMayChangeLink(list != nullptr, nullptr, 0);
  for (DWORD i = 0; list != nullptr && i < list->AceCount; ++i) {
    void* ace = nullptr;
    if (!GetAce(list, i, &ace)) return GetLastError();
    const ACE_HEADER* header = static_cast<const ACE_HEADER*>(ace);
    LinkListEntry entry;
    entry.allows = header->AceType != ACCESS_DENIED_ACE_TYPE &&
                   header->AceType != ACCESS_DENIED_OBJECT_ACE_TYPE &&
                   header->AceType != ACCESS_DENIED_CALLBACK_ACE_TYPE;
    entry.inheritOnly = (header->AceFlags & INHERIT_ONLY_ACE) != 0;
    // Every kind of entry starts with its mask; the plain kinds have the
    // trustee right after it. Another kind's trustee is not read: it
    // counts as anyone's.
    entry.rights = static_cast<const ACCESS_ALLOWED_ACE*>(ace)->Mask;
    if (header->AceType == ACCESS_ALLOWED_ACE_TYPE || header->AceType == ACCESS_DENIED_ACE_TYPE) {
      const PSID trustee =
          const_cast<DWORD*>(&static_cast<const ACCESS_ALLOWED_ACE*>(ace)->SidStart);
      entry.trusteeTrusted = IsTrustedLinkOwner(trustee, userSid) ||
                             IsWellKnownSid(trustee, WinCreatorOwnerRightsSid);
    }
    if (LetsOthersChangeLink(entry)) othersMayChange = true;
  }
  SeenReparsePoint seen;
  seen.tag = tag;
  seen.onTheWay = onTheWay;
  seen.ownerTrusted = MayFollowLinkOf(whose, othersMayChange);
  if (JudgeReparsePoint(seen) != LinkVerdict::OtherOwner) return ERROR_SUCCESS;
  stop.reason = UnfollowedLink::Reason::OtherOwner;
  // "DOMAIN\name", made in the domain's buffer behind the domain.
  wchar_t account[256 + 1 + 256], name[256];
  DWORD nameLength = 256, domainLength = 256;
  SID_NAME_USE use{};
  if (LookupAccountSidW(nullptr, sid, name, &nameLength, account, &domainLength, &use)) {
    std::size_t length = 0;
    if (domainLength) {
      account[domainLength] = L'\\';
      length = domainLength + 1;
    }
    std::wmemcpy(account + length, name, nameLength);
    stop.ownerName = FromUtf16(std::wstring_view(account, length + nameLength));
  }
  UniqueLocalMemory text;
  if (ConvertSidToStringSidW(sid, reinterpret_cast<wchar_t**>(text.Put()))) {
    stop.ownerId = FromUtf16(static_cast<const wchar_t*>(text.Get()));
  }
  return ERROR_SUCCESS;
}

// The reparse point's tag, for a handle opened on the point itself.
bool TagOf(HANDLE file, FILE_ATTRIBUTE_TAG_INFO& tag) {
  return GetFileInformationByHandleEx(file, FileAttributeTagInfo, &tag, sizeof tag) != 0;
}

// The reparse data of a symbolic link or a junction, as the system keeps
// it (the header alone is the same for both; a link has its flags first).
struct LinkReparseData {
  DWORD tag;
  WORD dataLength;
  WORD reserved;
  WORD substituteOffset;
  WORD substituteLength;
  WORD printOffset;
  WORD printLength;
};

// Where the link open as `link` (at `at`) leads, as a path: a relative
// link from the directory that holds it, an absolute one in the form a
// user types. Returns true, or false with the system's last error set.
bool LinkTargetOf(HANDLE link, DWORD tag, std::string_view at, std::wstring& to) {
  alignas(8) BYTE buffer[MAXIMUM_REPARSE_DATA_BUFFER_SIZE];
  DWORD got = 0;
  if (!DeviceIoControl(link, FSCTL_GET_REPARSE_POINT, nullptr, 0, buffer, sizeof buffer, &got,
                       nullptr)) {
    return false;
  }
  LinkReparseData data{};
  std::memcpy(&data, buffer, sizeof data);
  std::size_t names = sizeof data;
  bool relative = false;
  if (tag == IO_REPARSE_TAG_SYMLINK) {
    DWORD flags = 0;
    std::memcpy(&flags, buffer + names, sizeof flags);
    names += sizeof flags;
    relative = (flags & SYMLINK_FLAG_RELATIVE) != 0;
  }
  if (names + data.substituteOffset + data.substituteLength > got) {
    SetLastError(ERROR_INVALID_REPARSE_DATA);
    return false;
  }
  // The name held, after the directory of a relative link's place. Copied
  // out: its offset need not keep a wide character's alignment.
  to.clear();
  if (relative) {
    const std::size_t separator = at.find_last_of('\\');
    if (separator != std::string_view::npos) AppendUtf16(at.substr(0, separator + 1), to);
  }
  const std::size_t start = to.size();
  to.resize(start + data.substituteLength / sizeof(wchar_t));
  std::memcpy(&to[start], buffer + names + data.substituteOffset, data.substituteLength);
  if (relative) return true;
  // An absolute one is in the object manager's form: "\??\UNC\server\x"
  // is "\\server\x", "\??\C:\x" is "C:\x", and a volume by its GUID,
  // or any other name of the object manager's, is "\\?\" and the name:
  // each rewritten in place, by what it drops or changes of the prefix.
  if (StartsWith(to, L"\\??\\UNC\\")) {
    to.erase(1, 6);  // "??\UNC"
  } else if (StartsWith(to, L"\\??\\")) {
    if (to.size() >= 6 && to[5] == L':') {
      to.erase(0, 4);
    } else {
      to[1] = L'\\';
    }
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

// `name` opened with `access` and `sharing`, and with a right to its
// contents as well: the system records an opener's share mode, and so
// refuses a later opener that would delete or rename the file, only for an
// open that asks for its data (reading, listing, traversing, writing) or
// for deletion; one for its attributes or its list alone holds nothing.
// Listing is asked first, then traversal (all a user may have of a folder
// above the toolbox), then, where both are refused, the open without
// either, which holds nothing but still lets the run look: `kept` says
// which right was granted, 0 for none.
UniqueFileHandle OpenHolding(const std::wstring& name, DWORD access, DWORD sharing, DWORD flags,
                             DWORD& kept) {
  kept = 0;
  for (const DWORD content : {DWORD{FILE_LIST_DIRECTORY}, DWORD{FILE_TRAVERSE}, DWORD{0}}) {
    UniqueFileHandle handle(CreateFileW(name.c_str(), access | content, sharing, nullptr,
                                        OPEN_EXISTING, flags, nullptr));
    if (handle) kept = content;
    if (handle || GetLastError() != ERROR_ACCESS_DENIED) return handle;
  }
  return UniqueFileHandle();
}

// A component opened to be held (see OpenHolding).
UniqueFileHandle OpenHeld(const std::wstring& name, DWORD flags, DWORD& kept) {
  return OpenHolding(name, FILE_READ_ATTRIBUTES, HeldSharing, flags, kept);
}

// The link at `name`, looked at through a handle of its own that nobody
// may change it through meanwhile (see LinkSharing).
UniqueFileHandle OpenLink(const std::wstring& name) {
  DWORD kept = 0;
  return OpenHolding(name, READ_CONTROL | FILE_READ_ATTRIBUTES, LinkSharing, AsItIs, kept);
}

// The directory whose files FilePathIn(`path`, name) names, opened one
// component at a time from its root as it is (each reparse point itself),
// each held (see Win32HeldDirectory) in `held`. A link or junction on the
// way is judged (JudgeReparsePoint), and a trusted one held and its target
// opened and held too. Returns the system's error, or ERROR_SUCCESS, also
// where a link is refused: `stop` then says which. The directory reached
// is held with the right to list it too, where the user has it (its handle
// then goes to `listing`), so that the sweep reads the entries of this
// very directory. Its full path, ending in a separator, goes to `full`.
DWORD OpenComponents(std::string_view path, std::wstring& full,
                     std::vector<UniqueFileHandle>& held, HANDLE& listing, UnfollowedLink& stop,
                     int& links) {
  listing = INVALID_HANDLE_VALUE;
  std::wstring typed = ToUtf16(path);
  typed += L'\\';  // as FilePathIn(path, "") ends
  if (!FullPathOf(typed, full)) return GetLastError();
  if (full.empty() || full.back() != L'\\') full += L'\\';
  // Each component's name, made in one buffer.
  std::wstring name;
  std::size_t end = RootLength(full);
  while (end < full.size()) {
    std::size_t next = full.find(L'\\', end);
    if (next == std::wstring::npos) next = full.size();
    if (next == end) {
      ++end;
      continue;
    }
    end = next + 1;
    const bool last = full.find_first_not_of(L'\\', next) == std::wstring::npos;
    name.assign(full, 0, next);
    MakeOpenable(name);
    DWORD kept = 0;
    UniqueFileHandle handle = OpenHeld(name, AsItIs, kept);
    if (!handle) {
      // What making a file under a missing directory says.
      const DWORD error = GetLastError();
      return error == ERROR_FILE_NOT_FOUND ? ERROR_PATH_NOT_FOUND : error;
    }
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if (!TagOf(handle.Get(), tag)) return GetLastError();
    if ((tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && IsLinkTag(tag.ReparseTag)) {
      if (++links > MostLinks) return ERROR_CANT_RESOLVE_FILENAME;
      // Held until the run ends.
      UniqueFileHandle link = OpenLink(name);
      if (!link) return GetLastError();
      if (const DWORD error = JudgeOwner(link.Get(), tag.ReparseTag, true, stop)) return error;
      if (stop.reason != UnfollowedLink::Reason::None) {
        stop.link = FromUtf16(PlainFormOf(std::wstring_view(full).substr(0, next)));
        return ERROR_SUCCESS;
      }
      held.push_back(std::move(link));
      held.push_back(std::move(handle));
      // Its target, opened through the link held. Its attributes alone:
      // the whole file information would ask for the volume's serial
      // number too.
      handle = OpenHeld(name, FILE_FLAG_BACKUP_SEMANTICS, kept);
      if (!handle) return GetLastError();
      FILE_BASIC_INFO basic{};
      if (!GetFileInformationByHandleEx(handle.Get(), FileBasicInfo, &basic, sizeof basic)) {
        return GetLastError();
      }
      tag.FileAttributes = basic.FileAttributes;
    }
    // As making a file under a file says.
    if (!(tag.FileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return ERROR_PATH_NOT_FOUND;
    // The sweep lists the last one through its handle, where it may.
    if (last && kept == FILE_LIST_DIRECTORY) listing = handle.Get();
    held.push_back(std::move(handle));
  }
  return ERROR_SUCCESS;
}

// The directory of a hop of a chain, opened as OpenDirectoryWay does;
// none where a link on the way is refused.
DWORD OpenHopDirectory(std::string_view path, std::unique_ptr<HeldDirectory>& directory,
                       UnfollowedLink& stop, int& links) {
  std::wstring full;
  std::vector<UniqueFileHandle> held;
  HANDLE listing = INVALID_HANDLE_VALUE;
  const DWORD error = OpenComponents(path, full, held, listing, stop, links);
  if (error == ERROR_SUCCESS && stop.reason == UnfollowedLink::Reason::None) {
    directory =
        std::make_unique<Win32HeldDirectory>(path, std::move(full), std::move(held), listing);
  }
  return error;
}

// The one failure of a way: the system's `error` while doing `action` on
// `path`, else the link refused in `stop`, else none.
Error WayFailure(DWORD error, const char* action, const std::string& path, UnfollowedLink& stop) {
  if (error != ERROR_SUCCESS) return SystemError(action + path, error);
  if (stop.reason != UnfollowedLink::Reason::None) return Error::LinkNotFollowed(std::move(stop));
  return {};
}

// The directory part of a path and its last name, split at the last
// separator, as the core splits them.
std::string_view DirectoryOfPath(std::string_view path) {
  const std::size_t separator = path.find_last_of("\\/");
  return separator == std::string_view::npos ? "." : path.substr(0, separator);
}
std::string_view NameOfPath(std::string_view path) {
  const std::size_t separator = path.find_last_of("\\/");
  return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

}  // namespace

const std::wstring& Win32HeldDirectory::Win32PathOf(const std::string& name) {
  for (const KnownName& known : names_) {
    if (known.name == name) return known.path;
  }
  KnownName made{name, full_};
  AppendUtf16(name, made.path);
  MakeOpenable(made.path);
  names_.push_front(std::move(made));
  return names_.front().path;
}

Result<std::unique_ptr<HeldDirectory>> OpenDirectoryWay(const std::string& path) {
  Result<std::unique_ptr<HeldDirectory>> opened;
  UnfollowedLink stop;
  int links = 0;
  const DWORD error = OpenHopDirectory(path, opened.value, stop, links);
  opened.error = WayFailure(error, "open ", path, stop);
  return opened;
}

namespace {

// FollowLinks' walk along the chain, returning its failure as
// OpenComponents does. A symbolic link is a reparse point. Each link of a
// chain is opened as it is and held (see LinkSharing) until the end of the
// chain is open, judged (JudgeReparsePoint), and followed by hand to the
// name it holds, whose directory is opened as OpenDirectoryWay opens one.
// Where the name is a reparse point, its path goes to `asked`, for the
// failure's words.
DWORD FollowChain(HeldDirectory& directory, const std::string& name, FileWay& way,
                  std::string& asked, UnfollowedLink& stop) {
  way.directory = &directory;
  way.name = name;
  // The name itself, by the path the held directory keeps: in the usual
  // case no link, and nothing more to make.
  const std::wstring& named = static_cast<Win32HeldDirectory&>(directory).Win32PathOf(name);
  DWORD attributes = GetFileAttributesW(named.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    return ERROR_SUCCESS;
  }
  asked = directory.PathOf(name);
  std::string current = asked;
  // `current` as Win32 takes it, once a link has led away from `named`.
  std::wstring wide;
  std::vector<UniqueFileHandle> chain;
  std::unique_ptr<HeldDirectory> holder;
  DWORD firstTag = 0;
  int links = 0;
  while (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    UniqueFileHandle link = OpenLink(chain.empty() ? named : wide);
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if (!link || !TagOf(link.Get(), tag)) return GetLastError();
    // No link (a cloud placeholder, a deduplicated file): the file itself,
    // with nothing more to look at that could fail its writing.
    if (!IsLinkTag(tag.ReparseTag)) break;
    if (++links > MostLinks) return ERROR_CANT_RESOLVE_FILENAME;
    if (const DWORD error = JudgeOwner(link.Get(), tag.ReparseTag, false, stop)) return error;
    if (stop.reason != UnfollowedLink::Reason::None) {
      stop.link = current;
      return ERROR_SUCCESS;
    }
    if (firstTag == 0) firstTag = tag.ReparseTag;
    if (!LinkTargetOf(link.Get(), tag.ReparseTag, current, wide)) return GetLastError();
    chain.push_back(std::move(link));
    // Named in full, as the system resolves "." and "..", as the "Wrote"
    // line and the messages show it.
    std::wstring full;
    if (FullPathOf(wide, full)) wide = PlainFormOf(full);
    current = FromUtf16(wide);
    if (const DWORD error = OpenHopDirectory(DirectoryOfPath(current), holder, stop, links)) {
      return error;
    }
    if (stop.reason != UnfollowedLink::Reason::None) return ERROR_SUCCESS;
    wide = Win32Path(current);
    attributes = GetFileAttributesW(wide.c_str());
  }
  if (chain.empty()) return ERROR_SUCCESS;
  // What the chain ends at, opened while every link of it is held.
  const UniqueFileHandle file(CreateFileW(wide.c_str(), 0, ShareAll, nullptr, OPEN_EXISTING,
                                          FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  SeenReparsePoint seen;
  seen.tag = firstTag;
  seen.ownerTrusted = true;
  if (file) {
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(file.Get(), &information)) return GetLastError();
    seen.leadsToSomething = true;
    seen.attributes = information.dwFileAttributes;
    seen.fileType = GetFileType(file.Get());
  } else if (GetLastError() != ERROR_FILE_NOT_FOUND && GetLastError() != ERROR_PATH_NOT_FOUND) {
    return GetLastError();
  }
  const LinkVerdict verdict = JudgeReparsePoint(seen);
  if (verdict == LinkVerdict::LeadsToDirectory || verdict == LinkVerdict::LeadsToSpecialFile) {
    stop.reason = verdict == LinkVerdict::LeadsToDirectory
                      ? UnfollowedLink::Reason::LeadsToDirectory
                      : UnfollowedLink::Reason::LeadsToSpecialFile;
    stop.link = asked;
    if (!FinalPathOf(file.Get(), stop.leadsTo)) stop.leadsTo = current;
    return ERROR_SUCCESS;
  }
  way.own = std::move(holder);
  way.directory = way.own.get();
  way.name = NameOfPath(current);
  return ERROR_SUCCESS;
}

}  // namespace

Result<FileWay> FollowLinks(HeldDirectory& directory, const std::string& name) {
  Result<FileWay> found;
  std::string asked;
  UnfollowedLink stop;
  const DWORD error = FollowChain(directory, name, found.value, asked, stop);
  // A hop's directory that fails to open fails the following of the name.
  found.error = WayFailure(error, "follow ", asked, stop);
  return found;
}

}  // namespace halvex

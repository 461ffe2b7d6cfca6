#include "platform.h"

#include <windows.h>
// After windows.h, which they need.
#include <memory>
#include <utility>
#include <aclapi.h>
#include <sddl.h>

#include <cstring>
#include <utility>
#include <vector>

#include "access_list_win32.h"
#include "handles_win32.h"
#include "link_rule_win32.h"
#include "long_path_win32.h"
#include "passing_denial_win32.h"
#include "replacement_decisions_win32.h"
#include "utf16_win32.h"

namespace halvex {

namespace {

// The last step of writing a file, the written temporary file taking the
// target's place, keeps what was set on the old one: these attributes.
constexpr DWORD KeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                 FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

constexpr std::uint64_t SharingPatienceMilliseconds = 2000;
constexpr std::uint32_t RetryPauseMilliseconds = 20;

// An access control list as a security descriptor, `length` bytes of it.
struct SecurityList {
  std::vector<BYTE> bytes;
  DWORD length = 0;

  bool operator==(const SecurityList& other) const {
    return length == other.length && std::memcmp(bytes.data(), other.bytes.data(), length) == 0;
  }
};

// What the replacement learned of the old file before the move.
struct OldFile {
  DWORD attributes = INVALID_FILE_ATTRIBUTES;  // none: there is no old file
  bool volumeHasLists = true;                  // until it says otherwise
  bool listRead = false;
  SecurityList list;
};

// Reads the access control list of `path` by name, which opens neither its
// data nor keeps anyone from it. Returns whether it was read; `lists` is
// cleared where the volume keeps none.
bool ReadList(const std::wstring& path, SecurityList& list, bool& lists) {
  list.bytes = std::vector<BYTE>(512);  // enough for most: one call
  for (;;) {
    DWORD needed = 0;
    if (GetFileSecurityW(path.c_str(), DACL_SECURITY_INFORMATION, list.bytes.data(),
                         static_cast<DWORD>(list.bytes.size()), &needed)) {
      list.length = GetSecurityDescriptorLength(list.bytes.data());
      return true;
    }
    switch (ListReadAfter(GetLastError())) {
      case ListRead::Grow:
        if (needed <= list.bytes.size()) return false;
        list.bytes = std::vector<BYTE>(needed);
        continue;
      case ListRead::NoLists: lists = false; return false;
      case ListRead::Unreadable: return false;
    }
  }
}

OldFile LookAtOldFile(const std::wstring& target) {
  OldFile old;
  old.attributes = GetFileAttributesW(target.c_str());
  if (old.attributes != INVALID_FILE_ATTRIBUTES) {
    old.listRead = ReadList(target, old.list, old.volumeHasLists);
  }
  return old;
}

// What each step of keeping the old file's things gives: ERROR_SUCCESS,
// the system's error that ends the replacement, or this refusal.
constexpr DWORD WiderAccess = 0xFFFFFFFFu;

// The attributes `old` of the target on the temporary file. Where they may
// not be set, the new file keeps its own: they hide a file, they do not
// guard it.
DWORD KeepTargetAttributes(DWORD old, const std::wstring& temporary) {
  const DWORD current = GetFileAttributesW(temporary.c_str());
  if (current == INVALID_FILE_ATTRIBUTES) return GetLastError();
  DWORD wanted = (current & ~(KeptAttributes | FILE_ATTRIBUTE_NORMAL)) | (old & KeptAttributes);
  if (wanted == 0) wanted = FILE_ATTRIBUTE_NORMAL;  // "none" has a name of its own
  if (wanted == current || SetFileAttributesW(temporary.c_str(), wanted)) return ERROR_SUCCESS;
  const DWORD error = GetLastError();
  return AttributesWriteAfter(error) == AttributesWrite::Leave ? ERROR_SUCCESS : error;
}

// The old file's access control list on the temporary file, set only where
// it differs from what the temporary file inherited (in the usual case, a
// list all inherited from the directory, it is the same, and nothing needs
// the right to change permissions). The owner stays the writer's: only a
// backup privilege may give a file away. A list that cannot be read, or
// cannot be set, leaves the inherited one, unless that would let someone
// do more with the file than before: then the replacement is refused.
DWORD KeepSecurity(OldFile& old, const std::wstring& temporary) {
  if (!old.volumeHasLists || !old.listRead) return ERROR_SUCCESS;
  bool lists = true;
  SecurityList inherited;
  const bool inheritedRead = ReadList(temporary, inherited, lists);
  if (inheritedRead && inherited == old.list) return ERROR_SUCCESS;
  if (SetFileSecurityW(temporary.c_str(), DACL_SECURITY_INFORMATION, old.list.bytes.data())) {
    return ERROR_SUCCESS;
  }
  const DWORD error = GetLastError();
  if (ListWriteAfter(error) == ListWrite::Fail) return error;
  AccessList was;
  AccessList now;
  if (inheritedRead && ReadAccessList(old.list.bytes.data(), was) &&
      ReadAccessList(inherited.bytes.data(), now) && !GivesMoreAccess(now, was)) {
    return ERROR_SUCCESS;
  }
  return WiderAccess;
}

// Copies one alternate data stream (":name:$DATA") of the target onto the
// temporary file; one that cannot be read or made is left out.
DWORD CopyStream(const std::wstring& target, const std::wstring& temporary,
                 const std::wstring& stream) {
  const UniqueFileHandle from(CreateFileW((target + stream).c_str(), GENERIC_READ,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                          OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  const UniqueFileHandle to(from ? CreateFileW((temporary + stream).c_str(), GENERIC_WRITE, 0,
                                               nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                               nullptr)
                                 : INVALID_HANDLE_VALUE);
  if (!to) {
    const DWORD error = GetLastError();
    return StreamOpenAfter(error) == StreamCopy::Skip ? ERROR_SUCCESS : error;
  }
  char buffer[16384];
  for (;;) {
    DWORD read = 0;
    if (!ReadFile(from.Get(), buffer, sizeof buffer, &read, nullptr)) return GetLastError();
    if (read == 0) return ERROR_SUCCESS;
    DWORD written = 0;
    if (!WriteFile(to.Get(), buffer, read, &written, nullptr)) return GetLastError();
  }
}

// The old file's alternate data streams (a zone mark, a tag, notes) on the
// temporary file, which has none of its own. A volume without streams
// (FAT32, exFAT, many network drives) has none to keep: the search says so
// with error 87, and Wine's with error 38.
DWORD KeepStreams(const std::wstring& target, const std::wstring& temporary) {
  WIN32_FIND_STREAM_DATA stream{};
  const UniqueFindHandle search(
      FindFirstStreamW(target.c_str(), FindStreamInfoStandard, &stream, 0));
  if (!search) {
    const DWORD error = GetLastError();
    return FirstStreamAfter(error) == StreamSearch::NoneLeft ? ERROR_SUCCESS : error;
  }
  do {
    if (wcscmp(stream.cStreamName, L"::$DATA") == 0) continue;
    if (const DWORD error = CopyStream(target, temporary, stream.cStreamName)) return error;
  } while (FindNextStreamW(search.Get(), &stream));
  const DWORD error = GetLastError();
  return NextStreamAfter(error) == StreamSearch::NoneLeft ? ERROR_SUCCESS : error;
}

// Everything is put on the temporary file before it moves, rather than
// left to ReplaceFileW: the move is then one rename, and the target holds
// its old bytes or the new ones at every moment. (ReplaceFileW without a
// backup name may fail with ERROR_UNABLE_TO_MOVE_REPLACEMENT after the
// target has gone, and with one it may leave the target under the backup
// name.) The temporary file is only ever named for its attributes, its
// list and its streams, never opened for its data: its writer may hold it.
// The list comes last, so that nothing set before it needs a right it
// takes away.
DWORD KeepWhatWasSet(const std::wstring& from, const std::wstring& to) {
  // No target (or one the move will say why it cannot replace): nothing to
  // keep.
  OldFile old = LookAtOldFile(to);
  if (old.attributes == INVALID_FILE_ATTRIBUTES) return ERROR_SUCCESS;
  if (const DWORD error = KeepStreams(to, from)) return error;
  if (const DWORD error = KeepTargetAttributes(old.attributes, from)) return error;
  return KeepSecurity(old, from);
}

Error ReplaceKeepingAttributes(const std::string& temporary, const std::string& target) {
  const std::wstring from = Win32Path(temporary);
  const std::wstring to = Win32Path(target);
  DWORD error = KeepWhatWasSet(from, to);
  if (error == WiderAccess) {
    return Error::Refusal(
        "Cannot replace \"" + target +
        "\": the new file would let more users at it than the old one's permissions do, and "
        "giving it those permissions needs the right to change the file's permissions, which "
        "was refused here. The file was left as it was.");
  }
  const std::uint64_t deadline = MonotonicMilliseconds() + SharingPatienceMilliseconds;
  while (error == ERROR_SUCCESS) {
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return {};
    }
    error = GetLastError();
    const NameSeen seen = error == ERROR_ACCESS_DENIED ? LookAt(to) : NameSeen();
    if (MoveAfter(error, seen) == Move::Fail || MonotonicMilliseconds() >= deadline) break;
    error = ERROR_SUCCESS;
    SleepMilliseconds(RetryPauseMilliseconds);
  }
  return SystemError("replace " + target, error);
}

// A file made by CreateNew, held by its open handle.
class Win32NewFile final : public WritableFile {
 public:
  explicit Win32NewFile(UniqueFileHandle handle) : handle_(std::move(handle)) {}

  Error Write(std::string_view bytes) override {
    while (!bytes.empty()) {
      DWORD written = 0;
      const DWORD chunk =
          bytes.size() > 0x10000000u ? 0x10000000u : static_cast<DWORD>(bytes.size());
      if (!WriteFile(handle_.Get(), bytes.data(), chunk, &written, nullptr)) {
        return LastSystemError("write");
      }
      bytes.remove_prefix(written);
    }
    return {};
  }

  Error Flush() override {
    if (!FlushFileBuffers(handle_.Get())) return LastSystemError("flush");
    return {};
  }

  Error Close() override {
    if (!CloseHandle(handle_.Release())) return LastSystemError("close");
    return {};
  }

 private:
  UniqueFileHandle handle_;
};

class Win32FileSystem final : public FileSystem {
 public:
  Error CheckReplaceable(const std::string& path) override {
    const DWORD attributes = GetFileAttributesW(Win32Path(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return {};  // missing: creating it decides
    if (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) {
      // What opening it for writing would report on Windows.
      return SystemError("replace " + path, ERROR_ACCESS_DENIED);
    }
    return {};
  }

  // Held by its open handle, which shares reading and deletion: the move
  // (which needs deletion) goes through while it is open, a reader of the
  // target just after the move gets in, and a sweep, which asks to share
  // nothing, gets a sharing violation.
  NewFile CreateNew(const std::string& path) override {
    UniqueFileHandle file(CreateFileW(Win32Path(path).c_str(), GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    NewFile made;
    if (!file) {
      const DWORD error = GetLastError();
      made.nameTaken = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
      made.error = SystemError("create " + path, error);
      return made;
    }
    made.file = std::make_unique<Win32NewFile>(std::move(file));
    return made;
  }

  Error Replace(const std::string& from, const std::string& to) override {
    return ReplaceKeepingAttributes(from, to);
  }

  Error FinalTarget(const std::string& path, std::string& target, UnfollowedLink& stop) override;

  void Remove(const std::string& path) override { DeleteFileW(Win32Path(path).c_str()); }

  // Opened for deletion alone, sharing nothing, so that a live writer's
  // handle refuses it; then deleted through that handle, so that exactly
  // the file looked at goes, and only a plain file (never a link or a
  // directory of that name).
  void RemoveLeftover(const std::string& path) override {
    const UniqueFileHandle file(CreateFileW(Win32Path(path).c_str(), DELETE | FILE_READ_ATTRIBUTES,
                                            0, nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT,
                                            nullptr));
    BY_HANDLE_FILE_INFORMATION information{};
    if (!file || !GetFileInformationByHandle(file.Get(), &information) ||
        (information.dwFileAttributes &
         (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) {
      return;
    }
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    SetFileInformationByHandle(file.Get(), FileDispositionInfo, &disposition, sizeof disposition);
  }

  PathKind KindOf(const std::string& path) override {
    const DWORD attributes = GetFileAttributesW(Win32Path(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return PathKind::Missing;
    return attributes & FILE_ATTRIBUTE_DIRECTORY ? PathKind::Directory : PathKind::File;
  }

  Error ListDirectory(const std::string& directory, std::vector<std::string>& names) override;
};

// Who owns the file open as `file`: the SID's account name ("" when it
// has none) and its string form, and whether it is the current token's
// user. Returns true, or false with the system's last error set.
bool OwnerOf(HANDLE file, UnfollowedLink& owner, bool& isUser) {
  PSID sid = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  const DWORD error = GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &sid,
                                      nullptr, nullptr, nullptr, &descriptor);
  if (error != ERROR_SUCCESS) {
    SetLastError(error);
    return false;
  }
  const UniqueLocalMemory kept(descriptor);
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  const UniqueKernelHandle tokenOwner(token);
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<BYTE> user(size);
  if (size == 0 || !GetTokenInformation(token, TokenUser, user.data(), size, &size)) return false;
  isUser = EqualSid(sid, reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid) != 0;
  if (isUser) return true;
  wchar_t name[256], domain[256];
  DWORD nameLength = 256, domainLength = 256;
  SID_NAME_USE use{};
  if (LookupAccountSidW(nullptr, sid, name, &nameLength, domain, &domainLength, &use)) {
    owner.ownerName = FromUtf16(domainLength ? std::wstring(domain) + L"\\" + name : name);
  }
  wchar_t* text = nullptr;
  if (ConvertSidToStringSidW(sid, &text)) {
    owner.ownerId = FromUtf16(text);
    LocalFree(text);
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

// A symbolic link is a reparse point; the system follows it when the file
// is opened, and says where it ended. What the link is and what it leads
// to are looked at first, and JudgeReparsePoint decides.
Error Win32FileSystem::FinalTarget(const std::string& path, std::string& target,
                                   UnfollowedLink& stop) {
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
        !GetFileInformationByHandleEx(link.Get(), FileAttributeTagInfo, &tag, sizeof tag) ||
        !OwnerOf(link.Get(), owner, seen.ownedByUser)) {
      return LastSystemError("follow " + path);
    }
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

Error Win32FileSystem::ListDirectory(const std::string& directory,
                                     std::vector<std::string>& names) {
  WIN32_FIND_DATAW entry{};
  const UniqueFindHandle search(
      FindFirstFileW(Win32Path(FilePathIn(directory, "*")).c_str(), &entry));
  if (!search) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) return {};  // nothing there
    return SystemError("list " + directory, error);
  }
  do {
    const wchar_t* name = entry.cFileName;
    if (wcscmp(name, L".") != 0 && wcscmp(name, L"..") != 0) names.push_back(FromUtf16(name));
  } while (FindNextFileW(search.Get(), &entry));
  const DWORD error = GetLastError();
  if (error != ERROR_NO_MORE_FILES) return SystemError("list " + directory, error);
  return {};
}

}  // namespace

FileSystem& SystemFileSystem() {
  static Win32FileSystem files;
  return files;
}

}  // namespace halvex

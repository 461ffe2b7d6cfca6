#include "platform.h"

#include <windows.h>
// After windows.h, which they need.
#include <aclapi.h>
#include <sddl.h>

#include <utility>
#include <vector>

#include "handles_win32.h"
#include "link_rule_win32.h"
#include "lock_file.h"
#include "long_path_win32.h"
#include "passing_denial_win32.h"
#include "utf16_win32.h"

namespace halvex {

namespace {

// The last step of writing a file, the written temporary file taking the
// target's place, keeps what was set on the old one: these attributes.
constexpr DWORD KeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                 FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

constexpr std::uint64_t SharingPatienceMilliseconds = 2000;
constexpr std::uint32_t RetryPauseMilliseconds = 20;

// An error that someone else's open handle may cause and soon end.
bool MayPass(DWORD error, const std::wstring& target) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
         DeniedOnlyForNow(error, target);
}

// The attributes `old` of the target on the temporary file. Returns true,
// or false with the system's last error set.
bool KeepTargetAttributes(DWORD old, const std::wstring& temporary) {
  const DWORD current = GetFileAttributesW(temporary.c_str());
  if (current == INVALID_FILE_ATTRIBUTES) return false;
  DWORD wanted = (current & ~(KeptAttributes | FILE_ATTRIBUTE_NORMAL)) | (old & KeptAttributes);
  if (wanted == 0) wanted = FILE_ATTRIBUTE_NORMAL;  // "none" has a name of its own
  return wanted == current || SetFileAttributesW(temporary.c_str(), wanted);
}

// A failure that says the file system has no such thing to keep.
bool NothingToKeep(DWORD error) {
  return error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION ||
         error == ERROR_CALL_NOT_IMPLEMENTED || error == ERROR_HANDLE_EOF;
}

// The old file's access control list on the temporary file. The owner
// stays the writer's: only a backup privilege may give a file away.
// Both lie in one directory, so what they inherit is the same. Returns
// true, or false with the system's last error set.
bool KeepSecurity(const std::wstring& target, const std::wstring& temporary) {
  constexpr SECURITY_INFORMATION Kept = DACL_SECURITY_INFORMATION;
  DWORD needed = 0;
  if (!GetFileSecurityW(target.c_str(), Kept, nullptr, 0, &needed)) {
    const DWORD error = GetLastError();
    if (NothingToKeep(error)) return true;
    if (error != ERROR_INSUFFICIENT_BUFFER) return false;
  }
  std::vector<BYTE> descriptor(needed);
  if (!GetFileSecurityW(target.c_str(), Kept, descriptor.data(), needed, &needed)) return false;
  if (SetFileSecurityW(temporary.c_str(), Kept, descriptor.data())) return true;
  return NothingToKeep(GetLastError());
}

// Copies one alternate data stream (":name:$DATA") of the target onto the
// temporary file.
bool CopyStream(const std::wstring& target, const std::wstring& temporary,
                const std::wstring& stream) {
  const UniqueFileHandle from(CreateFileW((target + stream).c_str(), GENERIC_READ,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                          OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!from) return false;
  const UniqueFileHandle to(CreateFileW((temporary + stream).c_str(), GENERIC_WRITE, 0, nullptr,
                                        CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!to) return false;
  char buffer[16384];
  for (;;) {
    DWORD read = 0;
    if (!ReadFile(from.Get(), buffer, sizeof buffer, &read, nullptr)) return false;
    if (read == 0) return true;
    DWORD written = 0;
    if (!WriteFile(to.Get(), buffer, read, &written, nullptr) || written != read) return false;
  }
}

// The old file's alternate data streams (a zone mark, a tag, notes) on the
// temporary file, which has none of its own.
bool KeepStreams(const std::wstring& target, const std::wstring& temporary) {
  WIN32_FIND_STREAM_DATA stream{};
  const UniqueFindHandle search(
      FindFirstStreamW(target.c_str(), FindStreamInfoStandard, &stream, 0));
  if (!search) return NothingToKeep(GetLastError());
  do {
    const std::wstring name = stream.cStreamName;
    if (name != L"::$DATA" && !CopyStream(target, temporary, name)) return false;
  } while (FindNextStreamW(search.Get(), &stream));
  return GetLastError() == ERROR_HANDLE_EOF;
}

// Everything is put on the temporary file before it moves, rather than
// left to ReplaceFileW: the move is then one rename, and the target holds
// its old bytes or the new ones at every moment. (ReplaceFileW without a
// backup name may fail with ERROR_UNABLE_TO_MOVE_REPLACEMENT after the
// target has gone, and with one it may leave the target under the backup
// name.)
Error ReplaceKeepingAttributes(const std::string& temporary, const std::string& target) {
  const std::wstring from = Win32Path(temporary);
  const std::wstring to = Win32Path(target);
  // No target (or one the move will say why it cannot replace): nothing to
  // keep.
  const DWORD old = GetFileAttributesW(to.c_str());
  if (old != INVALID_FILE_ATTRIBUTES &&
      (!KeepSecurity(to, from) || !KeepStreams(to, from) || !KeepTargetAttributes(old, from))) {
    return LastSystemError("replace " + target);
  }
  const std::uint64_t deadline = MonotonicMilliseconds() + SharingPatienceMilliseconds;
  for (;;) {
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return {};
    }
    const DWORD error = GetLastError();
    if (!MayPass(error, to) || MonotonicMilliseconds() >= deadline) {
      return SystemError("replace " + target, error);
    }
    SleepMilliseconds(RetryPauseMilliseconds);
  }
}

HANDLE ToHandle(FileSystem::Handle handle) { return reinterpret_cast<HANDLE>(handle); }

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
  Error CreateNew(const std::string& path, Handle& handle, bool& taken) override {
    HANDLE file =
        CreateFileW(Win32Path(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                    nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    taken = false;
    if (file == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      taken = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
      if (taken) return {};
      return SystemError("create " + path, error);
    }
    handle = reinterpret_cast<Handle>(file);
    return {};
  }

  Error Write(Handle handle, std::string_view bytes) override {
    while (!bytes.empty()) {
      DWORD written = 0;
      const DWORD chunk =
          bytes.size() > 0x10000000u ? 0x10000000u : static_cast<DWORD>(bytes.size());
      if (!WriteFile(ToHandle(handle), bytes.data(), chunk, &written, nullptr)) {
        return LastSystemError("write");
      }
      bytes.remove_prefix(written);
    }
    return {};
  }

  Error Flush(Handle handle) override {
    if (!FlushFileBuffers(ToHandle(handle))) return LastSystemError("flush");
    return {};
  }

  Error Close(Handle handle) override {
    if (!CloseHandle(ToHandle(handle))) return LastSystemError("close");
    return {};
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

  LockStatus TryLock(const std::string& path, Handle& handle, Error& failure) override {
    return TryLockFile(path, handle, failure);
  }
  void ReleaseLock(const std::string& path, Handle handle) override {
    ReleaseLockFile(path, handle);
  }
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

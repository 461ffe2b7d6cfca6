#include "platform/win32/kept_metadata_win32.h"

#include <windows.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "platform/win32/access_list_win32.h"
#include "platform/clock.h"
#include "platform/win32/file_calls_win32.h"
#include "platform/win32/handles_win32.h"
#include "platform/win32/held_file_move_win32.h"
#include "platform/joined_text.h"
#include "platform/win32/new_file_win32.h"
#include "platform/win32/passing_denial_win32.h"
#include "platform/win32/replacement_decisions_win32.h"

namespace halvex {

namespace {

// The last step of writing a file, the written temporary file taking the
// target's place, keeps what was set on the old one: these attributes.
constexpr DWORD KeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                 FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

constexpr std::uint64_t SharingPatienceMilliseconds = 2000;
constexpr std::uint32_t RetryPauseMilliseconds = 20;
// A list that grows between asking for its size and reading it, again and
// again, is not read.
constexpr int ListReadAttempts = 4;

// Room for `size` bytes, left unzeroed: the system's answer or a copy
// fills what is read of it.
std::unique_ptr<BYTE[]> RoomFor(DWORD size) { return std::unique_ptr<BYTE[]>(new BYTE[size]); }

// An access control list as a self-relative security descriptor, the
// first `length` bytes of `bytes`.
struct SecurityList {
  std::unique_ptr<BYTE[]> bytes;
  DWORD length = 0;

  bool operator==(const SecurityList& other) const {
    return length == other.length && std::memcmp(bytes.get(), other.bytes.get(), length) == 0;
  }

  // A self-relative descriptor holds all of itself: its bytes are a copy.
  SecurityList Copy() const {
    SecurityList copy{RoomFor(length), length};
    std::memcpy(copy.bytes.get(), bytes.get(), length);
    return copy;
  }
};

// What the replacement learned of the old file before the move.
struct OldFile {
  DWORD attributes = INVALID_FILE_ATTRIBUTES;  // none: there is no old file
  bool listRead = false;                       // false also where the volume keeps no lists
  SecurityList list;
};

// Reads an access control list: by the old file's name (GetFileSecurityW,
// which opens neither its data nor keeps anyone from it) where `path` is
// given, else through the temporary file's handle `file`
// (GetKernelObjectSecurity). Returns whether it was read: a list that may
// not be read and a volume that keeps none both leave the new file with
// what it inherits.
bool ReadList(const wchar_t* path, HANDLE file, SecurityList& list) {
  DWORD size = 512;  // enough for most: one call
  for (int attempt = 0; attempt < ListReadAttempts; ++attempt) {
    list.bytes = RoomFor(size);
    DWORD needed = 0;
    BYTE* const bytes = list.bytes.get();
    if (path ? SystemFileCalls().getNamedSecurity(path, DACL_SECURITY_INFORMATION, bytes, size,
                                                  &needed)
             : SystemFileCalls().getSecurity(file, DACL_SECURITY_INFORMATION, bytes, size,
                                             &needed)) {
      list.length = GetSecurityDescriptorLength(bytes);
      return true;
    }
    switch (ListReadAfter(GetLastError())) {
      case ListRead::Grow:
        if (needed <= size) return false;
        size = needed;
        continue;
      case ListRead::NoLists:
      case ListRead::Unreadable: return false;
    }
  }
  return false;
}

OldFile LookAtOldFile(const std::wstring& target) {
  OldFile old;
  old.attributes = GetFileAttributesW(target.c_str());
  if (old.attributes != INVALID_FILE_ATTRIBUTES) {
    old.listRead = ReadList(target.c_str(), nullptr, old.list);
  }
  return old;
}

// Room for what the token says of its user: the user's SID follows the
// TOKEN_USER that points to it, and no SID is longer than
// SECURITY_MAX_SID_SIZE.
struct RunningUserRoom {
  TOKEN_USER user;
  BYTE sid[SECURITY_MAX_SID_SIZE];
};

// The user who runs the installer, whom a new file's inherited list may
// name as its creator (CREATOR OWNER): what only that user gains is no
// one else's. Within `room`; nullptr where the token cannot say.
const SID* RunningUser(RunningUserRoom& room) {
  UniqueKernelHandle token;
  DWORD size = 0;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.Put()) ||
      !GetTokenInformation(token.Get(), TokenUser, &room, sizeof room, &size)) {
    return nullptr;
  }
  return static_cast<const SID*>(room.user.User.Sid);
}

// `list` with no deny entry that denies the right to delete. Where the
// writer's handle may not delete the temporary file, it is moved, or
// removed after a failure, by its name, which needs that right: the old
// list's deny of it waits until the file is in place.
SecurityList WithoutDeniedDeletion(const SecurityList& list, bool& changed) {
  SecurityList without = list.Copy();
  changed = false;
  PACL acl;
  if (!DaclOf(without.bytes.get(), acl) || acl == nullptr) return without;
  for (DWORD index = 0; index < acl->AceCount; ++index) {
    void* ace = nullptr;
    if (!GetAce(acl, index, &ace)) break;
    if (static_cast<const ACE_HEADER*>(ace)->AceType != ACCESS_DENIED_ACE_TYPE) continue;
    auto* entry = static_cast<ACCESS_DENIED_ACE*>(ace);
    const std::uint32_t rights = FileRights(entry->Mask);
    if (rights & DELETE) {
      entry->Mask = rights & ~static_cast<std::uint32_t>(DELETE);
      changed = true;
    }
  }
  return without;
}

// What each step of keeping the old file's things gives: ERROR_SUCCESS,
// the system's error that ends the replacement, or this refusal.
constexpr DWORD WiderAccess = 0xFFFFFFFFu;

// The attributes `old` of the target on the temporary file, through its
// handle. Where they may not be set, the new file keeps its own: they hide
// a file, they do not guard it.
DWORD KeepTargetAttributes(DWORD old, HANDLE file) {
  // The basic information alone: the whole of GetFileInformationByHandle
  // would ask the volume for its serial number too, which costs Wine more
  // than the rest of the replacement.
  FILE_BASIC_INFO current;
  if (!GetFileInformationByHandleEx(file, FileBasicInfo, &current, sizeof current)) {
    return GetLastError();
  }
  DWORD wanted =
      (current.FileAttributes & ~(KeptAttributes | FILE_ATTRIBUTE_NORMAL)) | (old & KeptAttributes);
  if (wanted == 0) wanted = FILE_ATTRIBUTE_NORMAL;  // "none" has a name of its own (0 keeps all)
  if (wanted == current.FileAttributes) return ERROR_SUCCESS;
  FILE_BASIC_INFO basic{};  // times of 0: left as they are
  basic.FileAttributes = wanted;
  if (SystemFileCalls().setFileInformation(file, FileBasicInfo, &basic, sizeof basic)) {
    return ERROR_SUCCESS;
  }
  const DWORD error = GetLastError();
  return AttributesWriteAfter(error) == AttributesWrite::Leave ? ERROR_SUCCESS : error;
}

// The old file's access control list on the temporary file, through its
// handle, set only where it differs from what the temporary file inherited
// (in the usual case, a list all inherited from the directory, it is the
// same, and nothing needs the right to change permissions). The owner
// stays the writer's: only a backup privilege may give a file away. A list
// that cannot be read, or cannot be set, leaves the inherited one, unless
// that would let someone other than this user do more with the file than
// before: then the replacement is refused. Where what was set before the
// move leaves the old list's deny of deletion out, the old list itself
// goes to `afterMove`, to be set once the file is in place.
DWORD KeepSecurity(OldFile& old, HANDLE file, bool mayDelete, SecurityList& afterMove) {
  if (!old.listRead) return ERROR_SUCCESS;
  SecurityList inherited;
  const bool inheritedRead = ReadList(nullptr, file, inherited);
  if (inheritedRead && inherited == old.list) return ERROR_SUCCESS;
  bool deferred = false;
  const SecurityList without =
      mayDelete ? SecurityList() : WithoutDeniedDeletion(old.list, deferred);
  const SecurityList& now = deferred ? without : old.list;
  if (SystemFileCalls().setSecurity(file, DACL_SECURITY_INFORMATION, now.bytes.get())) {
    // The old list is not looked at again before the move.
    if (deferred) afterMove = std::move(old.list);
    return ERROR_SUCCESS;
  }
  const DWORD error = GetLastError();
  if (ListWriteAfter(error) == ListWrite::Fail) return error;
  AccessList was;
  AccessList inheritedList;
  RunningUserRoom runner;
  if (inheritedRead && ReadAccessList(old.list.bytes.get(), was) &&
      ReadAccessList(inherited.bytes.get(), inheritedList) &&
      !GivesMoreAccess(inheritedList, was, RunningUser(runner))) {
    return ERROR_SUCCESS;
  }
  return WiderAccess;
}

// Copies one alternate data stream (":name:$DATA") of the target onto the
// temporary file held as `file`; one that cannot be read or made is left
// out. The stream is opened by the temporary file's name, and written only
// once it shows to be a stream of the held file.
DWORD CopyStream(const std::wstring& target, const std::wstring& temporary, HANDLE file,
                 const wchar_t* stream) {
  const UniqueFileHandle from(CreateFileW((target + stream).c_str(), GENERIC_READ,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                          OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  const UniqueFileHandle to(
      from ? SystemFileCalls().createFile(
                 (temporary + stream).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                 FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr)
           : INVALID_HANDLE_VALUE);
  if (!to) {
    const DWORD error = GetLastError();
    return StreamOpenAfter(error) == StreamCopy::Skip ? ERROR_SUCCESS : error;
  }
  BY_HANDLE_FILE_INFORMATION held;
  BY_HANDLE_FILE_INFORMATION opened;
  if (!SystemFileCalls().getFileInformation(file, &held) ||
      !SystemFileCalls().getFileInformation(to.Get(), &opened)) {
    return GetLastError();
  }
  if (StreamHolderOf(held, opened) == StreamHolder::Other) return ERROR_FILE_INVALID;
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
DWORD KeepStreams(const std::wstring& target, const std::wstring& temporary, HANDLE file) {
  WIN32_FIND_STREAM_DATA stream;
  const UniqueFindHandle search(
      FindFirstStreamW(target.c_str(), FindStreamInfoStandard, &stream, 0));
  if (!search) {
    const DWORD error = GetLastError();
    return FirstStreamAfter(error) == StreamSearch::NoneLeft ? ERROR_SUCCESS : error;
  }
  do {
    if (wcscmp(stream.cStreamName, L"::$DATA") == 0) continue;
    if (const DWORD error = CopyStream(target, temporary, file, stream.cStreamName)) return error;
  } while (FindNextStreamW(search.Get(), &stream));
  const DWORD error = GetLastError();
  return NextStreamAfter(error) == StreamSearch::NoneLeft ? ERROR_SUCCESS : error;
}

// Everything is put on the temporary file before it moves, rather than
// left to ReplaceFileW: the move is then one rename, and the target holds
// its old bytes or the new ones at every moment. (ReplaceFileW without a
// backup name may fail with ERROR_UNABLE_TO_MOVE_REPLACEMENT after the
// target has gone, and with one it may leave the target under the backup
// name.) All of it goes through the writer's handle, never by the
// temporary file's name, which another user who may write the directory
// could have given another file meanwhile (the streams are opened by name,
// and checked to be the held file's). The list comes last, so that nothing
// set before it needs a right it takes away (the move by the writer's
// handle needs none: the handle has it).
DWORD KeepWhatWasSet(HANDLE file, bool mayDelete, const std::wstring& from, const std::wstring& to,
                     SecurityList& listAfterMove) {
  // No target (or one the move will say why it cannot replace): nothing to
  // keep.
  OldFile old = LookAtOldFile(to);
  if (old.attributes == INVALID_FILE_ATTRIBUTES) return ERROR_SUCCESS;
  if (const DWORD error = KeepStreams(to, from, file)) return error;
  if (const DWORD error = KeepTargetAttributes(old.attributes, file)) return error;
  return KeepSecurity(old, file, mayDelete, listAfterMove);
}

// What opening the target for deletion, sharing everything, answers: a
// sharing violation where someone holds it, access denied where this user
// may not delete it. Nothing is deleted.
DWORD DeleteOpenError(const std::wstring& to) {
  const UniqueFileHandle probe(
      CreateFileW(to.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  return probe ? ERROR_SUCCESS : GetLastError();
}

// `from` opened as it is, by its name, with `access`, shared for all.
HANDLE OpenToSet(const std::wstring& from, DWORD access) {
  constexpr DWORD Sharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  return SystemFileCalls().createFile(from.c_str(), access, Sharing, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

// A file that shows no handle of its own and that this process did not
// make: opened once by its name, for what is set on it, and held, sharing
// deletion, until it has been moved by name.
UniqueFileHandle OpenByName(const std::wstring& from) {
  constexpr DWORD Access = FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES | READ_CONTROL;
  UniqueFileHandle file(OpenToSet(from, Access | WRITE_DAC));
  // Refused the right to change its list, it may still take the rest.
  if (!file && GetLastError() == ERROR_ACCESS_DENIED) {
    file = UniqueFileHandle(OpenToSet(from, Access));
  }
  return file;
}

// The replacement itself: what was set on the target put on the file
// held as `held` (or opened by its name `temporary`), then the move over
// the target `to`. ERROR_SUCCESS, the system's error that ended it, or
// WiderAccess.
DWORD ReplaceKeeping(HANDLE held, const std::wstring& temporary, const std::wstring& to) {
  const UniqueFileHandle byName(held == INVALID_HANDLE_VALUE ? OpenByName(temporary)
                                                             : UniqueFileHandle());
  if (held == INVALID_HANDLE_VALUE && !byName) return GetLastError();
  const HANDLE file = held != INVALID_HANDLE_VALUE ? held : byName.Get();
  // Only a handle made here tells what it may do; one that is not (a
  // file system's that adds to this one, whose access shows as none) is
  // taken as one that may delete where the move by it goes through.
  const HeldMove move = held == INVALID_HANDLE_VALUE    ? HeldMove::ByNameOnly
                        : (HeldAccessOf(held) & DELETE) ? HeldMove::HandleOnly
                                                        : HeldMove::HandleThenName;
  SecurityList listAfterMove;  // none: nothing waits for the move
  if (const DWORD error =
          KeepWhatWasSet(file, move == HeldMove::HandleOnly, temporary, to, listAfterMove)) {
    return error;
  }
  Clock& clock = SystemClock();
  const std::uint64_t deadline = clock.MonotonicMilliseconds() + SharingPatienceMilliseconds;
  for (;;) {
    if (MoveOver(move, held, temporary, to)) break;
    const DWORD error = GetLastError();
    const NameSeen seen = error == ERROR_ACCESS_DENIED ? LookAt(to) : NameSeen();
    const DWORD deleteOpen = error == ERROR_ACCESS_DENIED ? DeleteOpenError(to) : ERROR_SUCCESS;
    if (MoveAfter(error, seen, deleteOpen) == Move::Fail ||
        clock.MonotonicMilliseconds() >= deadline) {
      return error;
    }
    clock.Sleep(RetryPauseMilliseconds);
  }
  NoteHeldFileMoved(held);
  // The file is in place, with the old list but for its deny of deletion:
  // now that too, through the handle, which still holds the file.
  if (listAfterMove.bytes &&
      !SystemFileCalls().setSecurity(file, DACL_SECURITY_INFORMATION, listAfterMove.bytes.get())) {
    return GetLastError();
  }
  return ERROR_SUCCESS;
}

}  // namespace

Error ReplaceKeepingMetadata(HANDLE held, const std::wstring& temporary, const std::wstring& to,
                             const HeldDirectory& directory, const std::string& name) {
  const DWORD error = ReplaceKeeping(held, temporary, to);
  if (error == ERROR_SUCCESS) return {};
  // The target's name as the messages give it is made only here, for a
  // failure.
  std::string path = directory.PathOf(name);
  if (error == WiderAccess) {
    return Error::Refusal(
        Joined({"Cannot replace \"", path,
                "\": the new file would let more users at it than the old one's permissions do, "
                "and giving it those permissions needs the right to change the file's "
                "permissions, which was refused here. The file was left as it was."}));
  }
  return SystemError("replace " + std::move(path), error);
}

}  // namespace halvex

#include "kept_metadata_win32.h"

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "access_list_win32.h"
#include "handles_win32.h"
#include "held_file_move_win32.h"
#include "long_path_win32.h"
#include "passing_denial_win32.h"
#include "process_clock.h"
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
  bool listRead = false;                       // false also where the volume keeps no lists
  SecurityList list;
};

// Reads an access control list with `read` (GetFileSecurityW by name,
// which opens neither the file's data nor keeps anyone from it, or
// GetKernelObjectSecurity on a handle held). Returns whether it was read:
// a list that may not be read and a volume that keeps none both leave the
// new file with what it inherits.
template <typename Reader>
bool ReadListWith(Reader read, SecurityList& list) {
  list.bytes = std::vector<BYTE>(512);  // enough for most: one call
  for (;;) {
    DWORD needed = 0;
    if (read(list.bytes.data(), static_cast<DWORD>(list.bytes.size()), &needed)) {
      list.length = GetSecurityDescriptorLength(list.bytes.data());
      return true;
    }
    switch (ListReadAfter(GetLastError())) {
      case ListRead::Grow:
        if (needed <= list.bytes.size()) return false;
        list.bytes = std::vector<BYTE>(needed);
        continue;
      case ListRead::NoLists:
      case ListRead::Unreadable: return false;
    }
  }
}

bool ReadList(const std::wstring& path, SecurityList& list) {
  return ReadListWith(
      [&](BYTE* bytes, DWORD size, DWORD* needed) {
        return GetFileSecurityW(path.c_str(), DACL_SECURITY_INFORMATION, bytes, size, needed);
      },
      list);
}

// The temporary file's list through the handle its writer holds (which has
// the right to read it: writing includes it), else by name.
bool ReadNewFileList(HANDLE held, const std::wstring& path, SecurityList& list) {
  const auto throughHandle = [&](BYTE* bytes, DWORD size, DWORD* needed) {
    return GetKernelObjectSecurity(held, DACL_SECURITY_INFORMATION, bytes, size, needed);
  };
  return (held != INVALID_HANDLE_VALUE && ReadListWith(throughHandle, list)) ||
         ReadList(path, list);
}

OldFile LookAtOldFile(const std::wstring& target) {
  OldFile old;
  old.attributes = GetFileAttributesW(target.c_str());
  if (old.attributes != INVALID_FILE_ATTRIBUTES) {
    old.listRead = ReadList(target, old.list);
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
DWORD KeepSecurity(OldFile& old, HANDLE held, const std::wstring& temporary) {
  if (!old.listRead) return ERROR_SUCCESS;
  SecurityList inherited;
  const bool inheritedRead = ReadNewFileList(held, temporary, inherited);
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
// name.) The temporary file is never opened again for its data: its
// writer holds it. Its own list is read through the writer's handle; its
// attributes, the list set on it and its streams go by its name. The list
// comes last, so that nothing set before it needs a right it takes away
// (the move by the writer's handle needs none: the handle has it).
DWORD KeepWhatWasSet(HANDLE held, const std::wstring& from, const std::wstring& to) {
  // No target (or one the move will say why it cannot replace): nothing to
  // keep.
  OldFile old = LookAtOldFile(to);
  if (old.attributes == INVALID_FILE_ATTRIBUTES) return ERROR_SUCCESS;
  if (const DWORD error = KeepStreams(to, from)) return error;
  if (const DWORD error = KeepTargetAttributes(old.attributes, from)) return error;
  return KeepSecurity(old, held, from);
}

}  // namespace

Error ReplaceKeepingAttributes(HANDLE held, const std::string& temporary,
                               const std::string& target) {
  const std::wstring from = Win32Path(temporary);
  const std::wstring to = Win32Path(target);
  if (const DWORD error = KeepWhatWasSet(held, from, to)) {
    if (error != WiderAccess) return SystemError("replace " + target, error);
    return Error::Refusal(
        "Cannot replace \"" + target +
        "\": the new file would let more users at it than the old one's permissions do, and "
        "giving it those permissions needs the right to change the file's permissions, which "
        "was refused here. The file was left as it was.");
  }
  const std::uint64_t deadline = MonotonicMilliseconds() + SharingPatienceMilliseconds;
  for (;;) {
    if (MoveOver(held, from, to)) return {};
    const DWORD error = GetLastError();
    const NameSeen seen = error == ERROR_ACCESS_DENIED ? LookAt(to) : NameSeen();
    if (MoveAfter(error, seen) == Move::Fail || MonotonicMilliseconds() >= deadline) {
      return SystemError("replace " + target, error);
    }
    SleepMilliseconds(RetryPauseMilliseconds);
  }
}

}  // namespace halvex

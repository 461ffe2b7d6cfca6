#include "platform/win32/held_file_move_win32.h"

#include <cstddef>
#include <cstring>
#include <memory>

#include "platform/win32/file_calls_win32.h"

namespace halvex {

// The rename's request is made in room on the stack where the name fits
// (any path short enough for the plain form does), else on the heap.
bool RenameHeld(HANDLE held, const std::wstring& to) {
  const std::size_t nameBytes = to.size() * sizeof(wchar_t);
  const std::size_t size = offsetof(FILE_RENAME_INFO, FileName) + nameBytes + sizeof(wchar_t);
  alignas(8) BYTE local[offsetof(FILE_RENAME_INFO, FileName) + 2 * MAX_PATH * sizeof(wchar_t)];
  std::unique_ptr<BYTE[]> large;
  BYTE* buffer = local;
  if (size > sizeof local) {
    large.reset(new BYTE[size]);  // each field is set below, as in `local`
    buffer = large.get();
  }
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer);
  rename->ReplaceIfExists = TRUE;
  rename->RootDirectory = nullptr;
  rename->FileNameLength = static_cast<DWORD>(nameBytes);
  std::memcpy(rename->FileName, to.c_str(), nameBytes + sizeof(wchar_t));
  return SystemFileCalls().setFileInformation(held, FileRenameInfo, rename,
                                              static_cast<DWORD>(size)) != FALSE;
}

bool MoveOver(HeldMove how, HANDLE held, const std::wstring& from, const std::wstring& to) {
  if (how != HeldMove::ByNameOnly && RenameHeld(held, to)) return true;
  if (how == HeldMove::HandleOnly) return false;
  return SystemFileCalls().moveFile(from.c_str(), to.c_str(),
                                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
}

}  // namespace halvex

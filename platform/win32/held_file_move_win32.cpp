#include "held_file_move_win32.h"

#include <cstddef>
#include <cstring>
#include <vector>

#include "file_calls_win32.h"

namespace halvex {

bool RenameHeld(HANDLE held, const std::wstring& to) {
  const std::size_t nameBytes = to.size() * sizeof(wchar_t);
  std::vector<BYTE> buffer(offsetof(FILE_RENAME_INFO, FileName) + nameBytes + sizeof(wchar_t));
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  rename->ReplaceIfExists = TRUE;
  rename->RootDirectory = nullptr;
  rename->FileNameLength = static_cast<DWORD>(nameBytes);
  std::memcpy(rename->FileName, to.c_str(), nameBytes + sizeof(wchar_t));
  return SystemFileCalls().setFileInformation(held, FileRenameInfo, rename,
                                              static_cast<DWORD>(buffer.size())) != FALSE;
}

bool MoveOver(HeldMove how, HANDLE held, const std::wstring& from, const std::wstring& to) {
  if (how != HeldMove::ByNameOnly && RenameHeld(held, to)) return true;
  if (how == HeldMove::HandleOnly) return false;
  return SystemFileCalls().moveFile(from.c_str(), to.c_str(),
                                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
}

}  // namespace halvex

#include "held_file_move_win32.h"

#include <cstddef>
#include <cstring>
#include <vector>

namespace halvex {

bool RenameHeld(HANDLE held, const std::wstring& to) {
  const std::size_t nameBytes = to.size() * sizeof(wchar_t);
  std::vector<BYTE> buffer(offsetof(FILE_RENAME_INFO, FileName) + nameBytes + sizeof(wchar_t));
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  rename->ReplaceIfExists = TRUE;
  rename->RootDirectory = nullptr;
  rename->FileNameLength = static_cast<DWORD>(nameBytes);
  std::memcpy(rename->FileName, to.c_str(), nameBytes + sizeof(wchar_t));
  return SetFileInformationByHandle(held, FileRenameInfo, rename,
                                    static_cast<DWORD>(buffer.size())) != FALSE;
}

bool MoveOver(HANDLE held, const std::wstring& from, const std::wstring& to) {
  if (held != INVALID_HANDLE_VALUE && RenameHeld(held, to)) return true;
  return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

}  // namespace halvex

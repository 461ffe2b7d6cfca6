// An nmake.exe that someone dropped where the installer must never look
// for one: beside the exe, or in the current directory. Run, it leaves
// the file "planted-nmake-ran" in its own folder, which a test looks for.
#include <windows.h>

#include <string>

int wmain() {
  wchar_t path[32768];
  const DWORD length = GetModuleFileNameW(nullptr, path, 32768);
  std::wstring marker(path, length);
  marker.resize(marker.find_last_of(L'\\') + 1);
  marker += L"planted-nmake-ran";
  const HANDLE file = CreateFileW(marker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  return 0;
}

#include <string>
#include <vector>

#include "program/dll_search.h"
#include "console/halvex_install.h"
#include "platform/win32/utf16_win32.h"

// The arguments arrive as UTF-16 and go on as UTF-8, like every text in
// the core.
int wmain(int argc, wchar_t** argv) {
  halvex::LockDllSearchToSystem32();  // first: no DLL from the exe's folder
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back(halvex::FromUtf16(argv[i]));
  return halvex::console::RunHalvexInstall(arguments);
}

// halvex-setup.exe: shows the installer window; nothing else runs at
// start (no command line, environment or settings are read).
#include <windows.h>

#include "program/dll_search.h"
#include "window/installer_window.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
  // Before anything can load a DLL: none from the download folder.
  halvex::LockDllSearchToSystem32();
  return halvex::RunInstaller(instance, show);
}

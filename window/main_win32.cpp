// halvex-setup.exe: shows the installer window; nothing else runs at
// start (no command line, environment or settings are read).
#include <windows.h>

#include "installer_window.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
  return halvex::RunInstaller(instance, show);
}

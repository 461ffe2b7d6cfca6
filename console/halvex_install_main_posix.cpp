#include <csignal>
#include <string>
#include <vector>

#include "console/console_output.h"
#include "console/halvex_install.h"

int main(int argc, char** argv) {
  halvex::console::ReserveStandardDescriptors();
  // A closed output pipe must fail a write, not end the installation
  // half-way; the build is started with the default again.
  std::signal(SIGPIPE, SIG_IGN);
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  return halvex::console::RunHalvexInstall(arguments);
}

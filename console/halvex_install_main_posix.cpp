#include <string>
#include <vector>

#include "halvex_install.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  return halvex::console::RunHalvexInstall(arguments);
}

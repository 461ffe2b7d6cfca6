// A process that does only what an installation must: replace the two files
// in the directory given, with the bytes given (as hexadecimal, so that
// reading them costs no call of its own). The yardstick for the whole
// halvex-install process.
#include <string>

#include "bench/baseline/bare_install.h"

namespace {

template <typename Char>
int HexDigit(Char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

template <typename Char>
std::string FromHex(const Char* hex) {
  std::string bytes;
  for (; hex[0] != 0 && hex[1] != 0; hex += 2) {
    bytes += static_cast<char>(HexDigit(hex[0]) * 16 + HexDigit(hex[1]));
  }
  return bytes;
}

template <typename Char>
int InstallFromArguments(int argc, Char** argv) {
  if (argc != 4) return 2;
  return bench::InstallBare(argv[1], FromHex(argv[2]), FromHex(argv[3])) ? 0 : 1;
}

}  // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) { return InstallFromArguments(argc, argv); }
#else
int main(int argc, char** argv) { return InstallFromArguments(argc, argv); }
#endif

#include "console/program_start.h"

namespace halvex::console {

namespace {

// No desktop shell starts a POSIX program in a window that closes at its
// end.
class PosixProgramStart final : public ProgramStart {
 public:
  bool ByTheDesktopShell() override { return false; }
  void WaitForEnter() override {}
};

}  // namespace

ProgramStart& SystemProgramStart() {
  static PosixProgramStart start;
  return start;
}

}  // namespace halvex::console

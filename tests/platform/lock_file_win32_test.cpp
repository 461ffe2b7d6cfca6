// A lock file's name that changes between two looks is tried again by the
// run's wait, never by the lock alone: each try pauses, counts against the
// bound and asks whether to go on. Under Wine 8 a Unix link that leads
// nowhere is such a name for ever (making it says "exists", its
// attributes say "not found"), and the lock spun on it without end. Wine
// makes no such link itself: check_dangling_lock_link.sh makes it with
// ln -s and names its directory in HALVEX_DANGLING_LOCK_LINK_DIR, and
// sees afterwards, as Wine cannot, that the link stayed and that nothing
// was made where it leads.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>

#include "core/install_lock.h"

namespace halvex {
namespace {

// Ends the wait on its `endAfter`th question (0: never), counting them.
class CountingWait final : public LockWait {
 public:
  explicit CountingWait(int endAfter) : endAfter_(endAfter) {}
  void Started(const std::string&, std::uint32_t) override { ++started; }
  bool KeepWaiting() override { return ++asked != endAfter_; }
  int started = 0;
  int asked = 0;

 private:
  int endAfter_;
};

TEST(LockFile, DanglingLinkAtTheLocksNameEndsWithTheWaitOrItsBound) {
  const char* directory = std::getenv("HALVEX_DANGLING_LOCK_LINK_DIR");
  if (directory == nullptr) {
    GTEST_SKIP() << "run by check_dangling_lock_link.sh, which makes the Unix link";
  }
  const struct {
    const char* what;
    std::uint32_t bound;
    int endAfter;
    bool abandoned;
  } rows[] = {
      {"the user ends the wait (Cancel, Ctrl+C)", DefaultLockWaitMilliseconds, 3, true},
      {"the bound passes", 200, 0, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    CountingWait wait(row.endAfter);
    const InstallLock lock(directory, row.bound, SystemFileSystem(), SystemLockFiles(), &wait,
                           SystemClock());
    EXPECT_EQ(lock.Failure().Kind(), ErrorKind::HeldByAnother);
    EXPECT_EQ(lock.Abandoned(), row.abandoned);
    EXPECT_EQ(wait.started, 1);
    if (row.endAfter != 0) {
      EXPECT_EQ(wait.asked, row.endAfter);
    } else {
      EXPECT_GE(wait.asked, 1);
    }
  }
}

}  // namespace
}  // namespace halvex

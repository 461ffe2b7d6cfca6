#pragma once

// GoogleTest's own place for a port's settings, found before its empty
// default because tests/CMakeLists.txt puts this folder first on the
// Windows build's include path.
//
// The Windows build's runtime (win32 threads) has no std::mutex or
// std::condition_variable; GoogleTest 1.12 needs them only for its
// Notification, which this port makes of a Windows event instead.
#ifdef _WIN32
#define GTEST_HAS_NOTIFICATION_ 1

namespace testing::internal {

// Holds the threads a controlling thread starts until it calls Notify.
class Notification {
 public:
  Notification();
  ~Notification();
  Notification(const Notification&) = delete;
  Notification& operator=(const Notification&) = delete;

  void Notify();
  void WaitForNotification();

 private:
  void* event_;  // a manual-reset event: once set, every waiter goes on
};

}  // namespace testing::internal
#endif

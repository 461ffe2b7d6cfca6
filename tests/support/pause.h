#pragma once

// A short wait for the tests' polling loops. The Windows build's runtime
// (win32 threads) has no std::this_thread::sleep_for, so Windows sleeps
// with its own call.
#ifdef _WIN32
#include <windows.h>
#else
#include <chrono>
#include <thread>
#endif

namespace halvex::testing {

inline void Pause(unsigned milliseconds) {
#ifdef _WIN32
  Sleep(milliseconds);
#else
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
#endif
}

}  // namespace halvex::testing

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>

// The Windows build links with -municode, so the entry point is wmain.
int wmain(int argc, wchar_t** argv) {
  // A failing test must fail, not wait for someone to dismiss a dialog.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
#else
int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
#endif

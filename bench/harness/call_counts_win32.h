#pragma once

// How many text conversions and heap allocations a stretch of this
// program makes, counted from outside the product: the program's own
// import table entries for MultiByteToWideChar, WideCharToMultiByte and
// the C runtime's malloc, calloc and realloc are pointed at counters, and
// the program's operator new (this harness's own, call_counts_win32.cpp)
// counts itself. The product's code is the shipped one, unchanged: every
// conversion it makes goes through those two calls, and every allocation
// through operator new or malloc. What a Windows DLL allocates for itself
// inside a call (a security descriptor that LocalFree later frees, say)
// is the system's, and not counted.
#include <cstdint>

namespace bench {

struct CallCounts {
  std::uint64_t conversions = 0;  // UTF-8/UTF-16 or code page, either way
  std::uint64_t allocations = 0;  // operator new and malloc, calloc, realloc
};

// Points the import table at the counters (once; later calls do nothing).
// False where an entry could not be found or changed.
bool StartCountingCalls();

// What has been counted since the program started counting.
CallCounts CountedCalls();

// Where the counted calls came from, for looking into a run: the return
// address of each, with how often it was seen, printed to standard error
// from the next call to StartRecordingCallers until StopRecordingCallers.
void StartRecordingCallers();
void StopRecordingCallers();

}  // namespace bench

/*
 * Counts text conversions and heap allocations by swapping addresses in the running program's
 * import table for wrappers that count, optionally note the caller, and pass the call on to the
 * real function. StartCountingCalls finds the real functions and the bounds of the code first,
 * then redirects the entries; the global operator new counts itself and goes straight to the real
 * malloc. The totals only grow, so a stretch of code is measured as the difference between two
 * CountedCalls readings. Recording callers is a separate switch that fills a fixed table, printed
 * when recording stops.
 */
#include "bench/harness/call_counts_win32.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace bench {

namespace {

// Raised with InterlockedIncrement, so calls from several threads are not lost.
volatile LONG conversions = 0;
volatile LONG allocations = 0;

// The system's own functions, as the import table held them before.
decltype(&::MultiByteToWideChar) realMultiByteToWideChar = ::MultiByteToWideChar;
decltype(&::WideCharToMultiByte) realWideCharToMultiByte = ::WideCharToMultiByte;
// The three heap pointers stay null until StartCountingCalls fills them; operator new can run
// earlier and tests realMalloc for that.
void* (*realMalloc)(std::size_t) = nullptr;
void* (*realCalloc)(std::size_t, std::size_t) = nullptr;
void* (*realRealloc)(void*, std::size_t) = nullptr;

// --- where the calls come from --------------------------------------------

constexpr int CallerDepth = 3;
// One distinct chain of return addresses, nearest first; places not filled stay zero.
struct Caller {
  char kind;  // 'c' a conversion, 'a' an allocation
  std::uintptr_t at[CallerDepth];
  unsigned count;
};
// A fixed array, because Record runs inside the allocation counters and must not allocate itself.
constexpr int MostCallers = 512;
Caller callers[MostCallers];
int callerCount = 0;
bool recording = false;

// Both zero until StartCountingCalls sets them, and then no address passes as a return address.
std::uintptr_t textBegin = 0, textEnd = 0;

// Whether `address` lies in this program's code just after a call: a
// return address. Without frame pointers the stack is searched for such
// values, which finds the callers that matter here (a few may be stale
// values that only look like one).
bool LooksLikeReturnAddress(std::uintptr_t address) {
  // The margin of 6 keeps the look back at code[-6] inside the code section.
  if (address < textBegin + 6 || address >= textEnd) return false;
  const auto* code = reinterpret_cast<const unsigned char*>(address);
  // Matches the x86 call forms by length: E8 with a 4-byte offset takes 5 bytes, and FF takes 6, 2
  // or 3 depending on its operand. The mask 0x38 picks the middle field of the byte after FF,
  // where 2 (0x10) means a near indirect call; FF D0, call through eax, gives D0 & 38 = 10 and
  // matches.
  return code[-5] == 0xE8 || (code[-6] == 0xFF && (code[-5] & 0x38) == 0x10) ||
         (code[-2] == 0xFF && (code[-1] & 0x38) == 0x10) ||
         (code[-3] == 0xFF && (code[-2] & 0x38) == 0x10);
}

// `frame` is the counter's own frame, so the search starts there and skips the locals of Record.
__attribute__((noinline)) void Record(char kind, void* frame) {
  if (!recording) return;
  Caller seen{kind, {}, 1};
  const auto* stack = static_cast<const std::uintptr_t*>(frame);
  // Walks towards the older frames, ending at three hits or 512 words, whichever comes first.
  for (int word = 0, found = 0; word < 512 && found < CallerDepth; ++word) {
    if (LooksLikeReturnAddress(stack[word])) seen.at[found++] = stack[word];
  }
  // The same kind and the same three addresses count as one caller; the zeroed places make the
  // byte comparison valid for short chains too.
  for (int i = 0; i < callerCount; ++i) {
    if (callers[i].kind == kind && std::memcmp(callers[i].at, seen.at, sizeof seen.at) == 0) {
      ++callers[i].count;
      return;
    }
  }
  // Once the table is full new chains are dropped, while those already in it go on counting.
  if (callerCount < MostCallers) callers[callerCount++] = seen;
}

// --- the counters -----------------------------------------------------------

int WINAPI CountedMultiByteToWideChar(UINT codePage, DWORD flags, LPCCH text, int length,
                                      LPWSTR wide, int wideLength) {
  InterlockedIncrement(&conversions);
  Record('c', __builtin_frame_address(0));
  return realMultiByteToWideChar(codePage, flags, text, length, wide, wideLength);
}

int WINAPI CountedWideCharToMultiByte(UINT codePage, DWORD flags, LPCWCH wide, int wideLength,
                                      LPSTR text, int length, LPCCH usedInstead,
                                      LPBOOL usedDefault) {
  InterlockedIncrement(&conversions);
  Record('c', __builtin_frame_address(0));
  return realWideCharToMultiByte(codePage, flags, wide, wideLength, text, length, usedInstead,
                                 usedDefault);
}

void* CountedMalloc(std::size_t size) {
  InterlockedIncrement(&allocations);
  Record('a', __builtin_frame_address(0));
  return realMalloc(size);
}
void* CountedCalloc(std::size_t count, std::size_t size) {
  InterlockedIncrement(&allocations);
  Record('a', __builtin_frame_address(0));
  return realCalloc(count, size);
}
void* CountedRealloc(void* block, std::size_t size) {
  InterlockedIncrement(&allocations);
  Record('a', __builtin_frame_address(0));
  return realRealloc(block, size);
}

// Points every import table entry of this program that holds `real` at
// `counter`. Returns how many it changed.
int Redirect(void* real, void* counter) {
  auto* base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  // Descriptors end at one with a zero Name, and each library's entries at a zero Function.
  // FirstThunk leads to the addresses the loader filled in, so entries are matched by address and
  // not by name.
  int changed = 0;
  for (auto* library =
           reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
       library->Name != 0; ++library) {
    for (auto* entry = reinterpret_cast<IMAGE_THUNK_DATA*>(base + library->FirstThunk);
         entry->u1.Function != 0; ++entry) {
      if (reinterpret_cast<void*>(entry->u1.Function) != real) continue;
      DWORD was = 0;
      // The page may be read-only, so it is made writable for the one store and then given back
      // its former protection.
      if (!VirtualProtect(&entry->u1.Function, sizeof entry->u1.Function, PAGE_READWRITE, &was)) {
        continue;
      }
      entry->u1.Function = reinterpret_cast<std::uintptr_t>(counter);
      VirtualProtect(&entry->u1.Function, sizeof entry->u1.Function, was, &was);
      ++changed;
    }
  }
  return changed;
}

bool started = false;

}  // namespace

bool StartCountingCalls() {
  if (started) return true;
  started = true;
  auto* base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(
      base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
  // BaseOfCode is an offset from the load address: a base of 0x400000 and an offset of 0x1000 give
  // 0x401000.
  textBegin = reinterpret_cast<std::uintptr_t>(base) + nt->OptionalHeader.BaseOfCode;
  textEnd = textBegin + nt->OptionalHeader.SizeOfCode;

  // GetModuleHandleW only finds modules already loaded; it loads none.
  const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  const HMODULE runtime = GetModuleHandleW(L"msvcrt.dll");
  if (!kernel || !runtime) return false;
  realMultiByteToWideChar = reinterpret_cast<decltype(realMultiByteToWideChar)>(
      reinterpret_cast<void*>(GetProcAddress(kernel, "MultiByteToWideChar")));
  realWideCharToMultiByte = reinterpret_cast<decltype(realWideCharToMultiByte)>(
      reinterpret_cast<void*>(GetProcAddress(kernel, "WideCharToMultiByte")));
  realMalloc = reinterpret_cast<decltype(realMalloc)>(
      reinterpret_cast<void*>(GetProcAddress(runtime, "malloc")));
  realCalloc = reinterpret_cast<decltype(realCalloc)>(
      reinterpret_cast<void*>(GetProcAddress(runtime, "calloc")));
  realRealloc = reinterpret_cast<decltype(realRealloc)>(
      reinterpret_cast<void*>(GetProcAddress(runtime, "realloc")));
  // All five must be known before any entry changes, since each counter calls through its pointer.
  if (!realMultiByteToWideChar || !realWideCharToMultiByte || !realMalloc || !realCalloc ||
      !realRealloc) {
    return false;
  }
  // The conversions and malloc must be found: the product converts every
  // path, and operator new below rests on malloc.
  bool found = Redirect(reinterpret_cast<void*>(realMultiByteToWideChar),
                        reinterpret_cast<void*>(&CountedMultiByteToWideChar)) > 0;
  // &= rather than && makes every redirection run even after one has failed.
  found &= Redirect(reinterpret_cast<void*>(realWideCharToMultiByte),
                    reinterpret_cast<void*>(&CountedWideCharToMultiByte)) > 0;
  found &=
      Redirect(reinterpret_cast<void*>(realMalloc), reinterpret_cast<void*>(&CountedMalloc)) > 0;
  // The results are ignored: a program that imports neither calloc nor realloc can still be
  // counted.
  Redirect(reinterpret_cast<void*>(realCalloc), reinterpret_cast<void*>(&CountedCalloc));
  Redirect(reinterpret_cast<void*>(realRealloc), reinterpret_cast<void*>(&CountedRealloc));
  return found;
}

// Operator new adds to the allocations even before StartCountingCalls, so a single reading means
// little; subtract an earlier one.
CallCounts CountedCalls() {
  return {static_cast<std::uint64_t>(conversions), static_cast<std::uint64_t>(allocations)};
}

// Empties the table first, so each recording stands alone.
void StartRecordingCallers() {
  callerCount = 0;
  recording = true;
}

void StopRecordingCallers() {
  // Switched off before printing, so that allocations made by the output add no entries to the
  // table being read.
  recording = false;
  for (int i = 0; i < callerCount; ++i) {
    std::fprintf(stderr, "caller\t%c\t%u", callers[i].kind, callers[i].count);
    for (const std::uintptr_t at : callers[i].at) {
      std::fprintf(stderr, "\t%08lx", static_cast<unsigned long>(at));
    }
    std::fprintf(stderr, "\n");
  }
}

}  // namespace bench

// The program's operator new: counted as one allocation and made by the
// C runtime's own malloc, so that the counter of malloc does not count it
// again.
void* operator new(std::size_t size) {
  InterlockedIncrement(&bench::allocations);
  bench::Record('a', __builtin_frame_address(0));
  // Before StartCountingCalls has run the pointer is null and std::malloc serves instead. A size
  // of 0 asks for 1 byte, so a null result can only mean failure.
  void* block = (bench::realMalloc ? bench::realMalloc : std::malloc)(size ? size : 1);
  if (!block) throw std::bad_alloc();
  return block;
}
// The array and nothrow forms all end in the operator above, so each request is counted once.
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return operator new(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return operator new(size, std::nothrow);
}
// Every form of new takes its block from malloc, so free is the match; releases are not counted.
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }

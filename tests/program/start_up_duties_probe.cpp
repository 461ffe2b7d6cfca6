// A program linked as the product exes are (halvex_product_executable: the
// same start-up objects, options and linker script) that writes down what
// the C runtime and the loader did for it around wmain: its TLS callback
// for the process and for a new thread, a static object's constructor and
// destructor, an atexit handler, the C runtime's initialiser tables, the
// x87 unit's precision and the command line; built as a window program
// (HALVEX_WINDOW_PROBE), what wWinMain is handed instead of wmain's
// arguments. check_start_up_duties.sh compares the whole output with the
// order Windows and mingw promise.
#include <windows.h>

#include <cstdlib>
#include <cstring>

namespace {

// Filled before the C runtime has started (the TLS callback), so no
// allocation and no object that needs constructing.
char events[1024];
std::size_t eventsLength = 0;

void Note(const char* text, std::size_t length) {
  if (eventsLength + length > sizeof events) std::abort();
  std::memcpy(events + eventsLength, text, length);
  eventsLength += length;
}
void Note(const char* text) { Note(text, std::strlen(text)); }

void NoteUtf8(const wchar_t* text) {
  char utf8[256];
  const int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8, nullptr, nullptr);
  if (length <= 0) std::abort();
  Note(utf8, static_cast<std::size_t>(length - 1));
}

void Write(const char* text, std::size_t length) {
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text, static_cast<DWORD>(length), &written, nullptr);
}
void Write(const char* text) { Write(text, std::strlen(text)); }

void NTAPI OnThreadEvent(PVOID, DWORD reason, PVOID) {
  if (reason == DLL_PROCESS_ATTACH) Note("TLS callback: process attach\n");
  if (reason == DLL_THREAD_ATTACH) Note("TLS callback: thread attach\n");
}

struct StaticObject {
  StaticObject() { Note("static constructor\n"); }
  ~StaticObject() { Write("static destructor\n"); }
} staticObject;

void AtExit() { Write("atexit handler\n"); }

// The C runtime's own initialiser tables, which run before the static
// constructors: C's (.CRT$XI*) first, then C++'s (.CRT$XC*).
void __cdecl CInitializer() { Note("C initialiser\n"); }
void __cdecl CppInitializer() { Note("C++ initialiser\n"); }
using Initializer = void(__cdecl*)();
__attribute__((section(".CRT$XIU"), used)) const Initializer cInitializer = CInitializer;
__attribute__((section(".CRT$XCU"), used)) const Initializer cppInitializer = CppInitializer;

// The x87 unit's precision control as the start-up left it: mingw resets
// the unit, which gives 64-bit precision rather than Windows' 53-bit.
void NotePrecision() {
  unsigned short control = 0;
  asm volatile("fnstcw %0" : "=m"(control));
  const unsigned precision = (control >> 8) & 3u;
  Note(precision == 3 ? "x87 precision: 64-bit\n" : "x87 precision: not 64-bit\n");
}

#ifdef HALVEX_WINDOW_PROBE
void NoteNumber(unsigned number) {
  char digits[10];
  std::size_t length = 0;
  do {
    digits[sizeof digits - ++length] = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number && length < sizeof digits);
  Note(digits + sizeof digits - length, length);
}
#endif

DWORD WINAPI Thread(void*) { return 0; }

}  // namespace

// Between the runtime's __xl_a and __xl_z: the loader calls it through
// the image's TLS directory.
extern "C" __attribute__((section(".CRT$XLB"), used))
const PIMAGE_TLS_CALLBACK halvexProbeTlsCallback = OnThreadEvent;

// What the entry point handed over, after the events before it.
#ifdef HALVEX_WINDOW_PROBE
int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, PWSTR commandLine, int show) {
  NotePrecision();
  Note("wWinMain: [");
  NoteUtf8(commandLine);
  Note("] show ");
  NoteNumber(static_cast<unsigned>(show));
  Note(instance == GetModuleHandleW(nullptr) && !previous ? " this module\n" : " another module\n");
#else
int wmain(int argc, wchar_t** argv) {
  NotePrecision();
  Note("wmain:");
  for (int i = 1; i < argc; ++i) {
    Note(" [");
    NoteUtf8(argv[i]);
    Note("]");
  }
  Note("\n");
#endif
  if (std::atexit(AtExit) != 0) std::abort();
  const HANDLE thread = CreateThread(nullptr, 0, Thread, nullptr, 0, nullptr);
  if (!thread) std::abort();
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  Write(events, eventsLength);
  return 3;
}

// A program linked as the product exes are (halvex_product_executable: the
// same start-up objects, options and linker script) that writes down what
// the C runtime and the loader did for it around wmain: its TLS callback
// for the process and for a new thread, a static object's constructor and
// destructor, an atexit handler and the command line. check_start_up_duties.sh
// compares the whole output with the order Windows and mingw promise.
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

DWORD WINAPI Thread(void*) { return 0; }

}  // namespace

// Between the runtime's __xl_a and __xl_z: the loader calls it through
// the image's TLS directory.
extern "C" __attribute__((section(".CRT$XLB"), used))
const PIMAGE_TLS_CALLBACK halvexProbeTlsCallback = OnThreadEvent;

int wmain(int argc, wchar_t** argv) {
  Note("wmain:");
  for (int i = 1; i < argc; ++i) {
    Note(" [");
    NoteUtf8(argv[i]);
    Note("]");
  }
  Note("\n");
  if (std::atexit(AtExit) != 0) std::abort();
  const HANDLE thread = CreateThread(nullptr, 0, Thread, nullptr, 0, nullptr);
  if (!thread) std::abort();
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  Write(events, eventsLength);
  return 3;
}

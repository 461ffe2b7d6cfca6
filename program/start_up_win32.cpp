// The product exes' start-up, in place of mingw-w64's (crt2u.o, which the
// build swaps for this object: program/CMakeLists.txt says how). It does
// what that start-up does for a program like these, in the same order,
// and leaves out what they have no use for: the signal translation of
// unhandled exceptions (no signal handler is ever installed), the math
// error hook (no math library call), the pseudo-relocation pass (none to
// do: cmake/product_sections.ld), the thread-local destructor list of
// mingw's threads (no thread-local object with one), wildcard expansion
// of the arguments (off in mingw's too) and stdio's file modes (no stdio).
// With them go 3.5 KB of each exe and a dozen imports.
//
// What stays, as the C and C++ languages and Windows promise it to a
// program (tests/program/check_start_up_duties.sh runs a probe through
// each): the TLS directory, through which the loader calls the TLS
// callbacks; the C runtime's initialisers; the x87 unit reset as mingw
// leaves it; the static constructors; the command line as arguments, or
// for the window program as the text after its name, with its show
// command; and at exit, through
// msvcrt's exit, the atexit handlers and the static destructors in the
// reverse order of their registration, then the exit code that main
// returned.
//
// Built twice: HALVEX_WINDOW_PROGRAM selects wWinMain over wmain.
#include <windows.h>

#include <cstdlib>

extern "C" {

// msvcrt's, as its start-up calls them.
struct MsvcrtStartInfo {
  int newMode;
};
int __cdecl __wgetmainargs(int* argc, wchar_t*** argv, wchar_t*** environment, int expandWildcards,
                           MsvcrtStartInfo* startInfo);
void __cdecl __set_app_type(int type);
_onexit_t __cdecl _onexit(_onexit_t function);

// libgcc's: the static constructors (the .ctors list) once, their
// destructors registered with atexit.
void __cdecl __main();

// The C runtime's initialiser tables, between markers that
// cmake/product_sections.ld places around them.
using Initializer = void(__cdecl*)();
extern Initializer __crt_xi_start__[], __crt_xi_end__[];
extern Initializer __crt_xc_start__[], __crt_xc_end__[];
extern char __ImageBase;

// The TLS directory. The loader finds it by the name `_tls_used` (the
// linker points the PE header at it) and calls each callback between
// __xl_a and __xl_z, which the linker script sorts around every
// .CRT$XL* entry. The product has no thread-local data; the one byte at
// each end is the template's bounds.
ULONG _tls_index = 0;
__attribute__((section(".tls"))) char _tls_start = 0;
__attribute__((section(".tls$ZZZ"))) char _tls_end = 0;
__attribute__((section(".CRT$XLA"), used)) PIMAGE_TLS_CALLBACK __xl_a = nullptr;
__attribute__((section(".CRT$XLZ"), used)) PIMAGE_TLS_CALLBACK __xl_z = nullptr;
extern const IMAGE_TLS_DIRECTORY _tls_used = {
    reinterpret_cast<DWORD>(&_tls_start), reinterpret_cast<DWORD>(&_tls_end),
    reinterpret_cast<DWORD>(&_tls_index), reinterpret_cast<DWORD>(&__xl_a + 1), 0, {0}};

// What the library and the product register for the end: msvcrt's exit
// table, which exit runs, as mingw's start-up has it for an exe.
int __cdecl atexit(void(__cdecl* function)()) {
  return _onexit(reinterpret_cast<_onexit_t>(function)) ? 0 : -1;
}

}  // extern "C"

#ifdef HALVEX_WINDOW_PROGRAM
int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int show);
#else
int wmain(int argc, wchar_t** argv);
#endif

namespace {

void RunInitializers(Initializer* first, Initializer* end) {
  for (; first < end; ++first) {
    if (*first) (*first)();
  }
}

#ifdef HALVEX_WINDOW_PROGRAM
// The command line after the program's name and the blanks that follow
// it, as mingw's start-up hands it to wWinMain.
wchar_t* ArgumentsOf(wchar_t* line) {
  bool quoted = false;
  for (; *line > L' ' || (*line && quoted); ++line) {
    if (*line == L'"') quoted = !quoted;
  }
  while (*line && *line <= L' ') ++line;
  return line;
}

int ShowCommand() {
  STARTUPINFOW startUp{};
  startUp.cb = sizeof startUp;
  GetStartupInfoW(&startUp);
  return (startUp.dwFlags & STARTF_USESHOWWINDOW) ? startUp.wShowWindow : SW_SHOWDEFAULT;
}
#endif

}  // namespace

#ifdef HALVEX_WINDOW_PROGRAM
extern "C" void WinMainCRTStartup() {
  constexpr int application = 2;  // _GUI_APP: msvcrt reports in message boxes
#else
extern "C" void mainCRTStartup() {
  constexpr int application = 1;  // _CONSOLE_APP: msvcrt reports on stderr
#endif
  // Only the loader reads the TLS directory: this keeps the link from
  // dropping it as unused.
  asm volatile("" : : "r"(&_tls_used));
  __set_app_type(application);
  RunInitializers(__crt_xi_start__, __crt_xi_end__);
  RunInitializers(__crt_xc_start__, __crt_xc_end__);
  asm volatile("fninit");  // as mingw's _fpreset: 64-bit precision
  __main();
#ifdef HALVEX_WINDOW_PROGRAM
  // wWinMain takes the command line as one text, so it is not split into
  // arguments.
  const int status = wWinMain(reinterpret_cast<HINSTANCE>(&__ImageBase), nullptr,
                              ArgumentsOf(GetCommandLineW()), ShowCommand());
#else
  int argc = 0;
  wchar_t** argv = nullptr;
  wchar_t** environment = nullptr;
  MsvcrtStartInfo startInfo{0};
  if (__wgetmainargs(&argc, &argv, &environment, 0, &startInfo) < 0) std::abort();
  const int status = wmain(argc, argv);
#endif
  std::exit(status);
}

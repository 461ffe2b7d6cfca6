// advapi32 loaded from System32 at the first call of one of its functions
// rather than imported: a product exe does not load it at start. Its own
// code calls advapi32 only in the installation run (the lists of access
// rights, the owners of lock files, the registry's Visual C++ folder), and
// under Wine advapi32's start-up is a good part of what halvex-install
// spends before its first line.
//
// Code that calls an imported function calls through its import slot,
// `__imp__Name@N` (the headers declare the function dllimport). Each slot
// is defined here instead of by the import library, and holds a stub at
// first; the stub has the function looked up, writes its address into the
// slot and jumps to it, with the caller's arguments and return address
// untouched. From then on the call goes straight to advapi32. As in the
// import library, `_Name@N` is defined as well, a jump through the slot:
// the link-time optimiser's objects name the function, not its slot,
// until their code is made. A function
// that the product comes to call and that is not in the list below is
// imported as before (and tests/imports says so). Each slot, and each stub
// with its name, is a section of its own, so that the link drops the ones
// an exe does not call.
//
// Not optimised across files: the link-time optimiser does not see
// symbols that assembly defines, and would take the import library's
// slots for them.
#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "platform/win32/system_library_win32.h"

// Each function's name and its arguments' bytes, as its decorated name
// has them.
#define HALVEX_ADVAPI32_FUNCTIONS(function) \
  function(ConvertSidToStringSidW, 8)       \
  function(ConvertStringSidToSidW, 8)       \
  function(EqualSid, 8)                     \
  function(GetAce, 12)                      \
  function(GetFileSecurityW, 20)            \
  function(GetKernelObjectSecurity, 20)     \
  function(GetLengthSid, 4)                 \
  function(GetNamedSecurityInfoW, 32)       \
  function(GetSecurityDescriptorDacl, 16)   \
  function(GetSecurityDescriptorLength, 4)  \
  function(GetSecurityInfo, 32)             \
  function(GetTokenInformation, 20)         \
  function(IsWellKnownSid, 8)               \
  function(LookupAccountSidW, 28)           \
  function(OpenProcessToken, 12)            \
  function(RegCloseKey, 4)                  \
  function(RegOpenKeyExW, 20)               \
  function(RegQueryValueExW, 24)            \
  function(SetKernelObjectSecurity, 12)

// Called, through the tail below, by a stub with the address of what
// follows the stub's call: the function's import slot, then its name.
// Returns the function. Where advapi32 or the function cannot be had,
// the program ends, as the loader would not have started it with the
// import. The thread's last error is left as the caller set it: the
// loading is not the caller's call, and some callers set the error
// before a call to tell afterwards whether the function did.
extern "C" void* WINAPI HalvexFirstAdvapi32Call(const char* slotAndName) {
  const DWORD callersError = GetLastError();
  void** slot;
  std::memcpy(&slot, slotAndName, sizeof slot);  // right after a call: not aligned
  const char* const name = slotAndName + sizeof slot;
  static HMODULE advapi32 = nullptr;
  if (!advapi32) advapi32 = halvex::LoadSystemLibrary(L"advapi32.dll");
  void* const function =
      advapi32 ? reinterpret_cast<void*>(GetProcAddress(advapi32, name)) : nullptr;
  if (!function) std::abort();
  *slot = function;
  SetLastError(callersError);
  return function;
}

// A stub is a call to this tail followed by its slot's address and its
// function's name: the call's return address, which the tail hands on to
// the resolver, is where those two are read. The tail preserves what the
// function itself must preserve (ebx, esi, edi, ebp: the resolver is a
// C++ function, and keeps them) and leaves the stack as the caller made
// it: the resolver is stdcall and takes the return address off again, as
// its argument. So a stub is one call and its data, rather than two
// pushes, a call and a jump, and its name lies within it.
asm(".section .text$halvex_advapi32_tail,\"x\"\n"
    "_halvexAdvapi32Tail:\n"
    "  call _HalvexFirstAdvapi32Call@4\n"
    "  jmp *%eax\n"
    ".text\n");

#define HALVEX_ON_DEMAND_STUB(name, bytes)                                         \
  asm(".section .data$halvex_advapi32_" #name ",\"w\"\n"                          \
      ".globl __imp__" #name "@" #bytes "\n"                                     \
      ".balign 4\n"                                                              \
      "__imp__" #name "@" #bytes ": .long _halvexFirstCall_" #name "\n"          \
      ".section .text$halvex_advapi32_" #name ",\"x\"\n"                        \
      "_halvexFirstCall_" #name ":\n"                                            \
      "  call _halvexAdvapi32Tail\n"                                             \
      "  .long __imp__" #name "@" #bytes "\n"                                    \
      "  .asciz \"" #name "\"\n"                                                 \
      ".section .text$halvex_advapi32_call_" #name ",\"x\"\n"                     \
      ".globl _" #name "@" #bytes "\n"                                          \
      "_" #name "@" #bytes ": jmp *__imp__" #name "@" #bytes "\n"               \
      ".text\n");

HALVEX_ADVAPI32_FUNCTIONS(HALVEX_ON_DEMAND_STUB)

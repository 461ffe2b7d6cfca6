// The exe's load configuration directory, found by its name,
// `_load_config_used`: newer GNU ld points the PE header at it by itself;
// for this one the build does (cmake/set_load_config_directory.sh). It
// carries one setting, DependentLoadFlags = LOAD_LIBRARY_SEARCH_SYSTEM32,
// the flags that Windows 10 1607 and later use when they resolve the exe's
// statically linked imports: those come from System32 alone, before any of
// the program's code runs. Older systems ignore the field.
//
// The structure is cut off after SecurityCookie, at 64 bytes: the size
// that the PE format asks of x86 images for Windows XP and earlier, and
// the one newer GNU ld writes into the data directory for this subsystem
// version whatever the structure says; so the directory and the structure
// agree on it. The SafeSEH fields (SEHandlerTable, SEHandlerCount) thereby
// lie outside it: the exe has no table of safe exception handlers, and
// needs none, since its header says that it uses no SEH at all
// (IMAGE_DLLCHARACTERISTICS_NO_SEH, cmake/product_executable.cmake).
// SecurityCookie is 0: the program has no /GS cookie for the loader to
// seed. (This mingw-w64 CRT defines no `_load_config_used` of its own.)
#include <windows.h>

#include <cstddef>

namespace halvex {

// IMAGE_LOAD_CONFIG_DIRECTORY32 up to SecurityCookie; mingw-w64's header
// still calls DependentLoadFlags "Reserved1".
struct LoadConfigDirectory32 {
  DWORD Size;
  DWORD TimeDateStamp;
  WORD MajorVersion;
  WORD MinorVersion;
  DWORD GlobalFlagsClear;
  DWORD GlobalFlagsSet;
  DWORD CriticalSectionDefaultTimeout;
  DWORD DeCommitFreeBlockThreshold;
  DWORD DeCommitTotalFreeThreshold;
  DWORD LockPrefixTable;
  DWORD MaximumAllocationSize;
  DWORD VirtualMemoryThreshold;
  DWORD ProcessHeapFlags;
  DWORD ProcessAffinityMask;
  WORD CSDVersion;
  WORD DependentLoadFlags;
  DWORD EditList;
  DWORD SecurityCookie;
};
static_assert(offsetof(LoadConfigDirectory32, DependentLoadFlags) == 0x36);
static_assert(sizeof(LoadConfigDirectory32) == 64);

constexpr LoadConfigDirectory32 SystemOnlyLoadConfig() {
  LoadConfigDirectory32 config{};
  config.Size = sizeof config;
  config.DependentLoadFlags = LOAD_LIBRARY_SEARCH_SYSTEM32;
  return config;
}

}  // namespace halvex

// The name the linker looks for; kept by --require-defined (see
// program/CMakeLists.txt), since nothing refers to it.
extern "C" const halvex::LoadConfigDirectory32 _load_config_used = halvex::SystemOnlyLoadConfig();

# What makes the product small, in one place for both programs.

# Product code throws no exceptions and asks no types at run time: every
# failure is a returned value (platform/error.h), so it needs no unwind tables
# either. The tests keep all three.
#
# The Windows builds for users are also optimised across files at link
# time: a fifth of each exe is calls and copies that only then can go.
# Constructors and destructors stay as the language has them (complete and
# base object forms), not merged into one "decloned" body as -Os would:
# with that, mingw-w64's GCC 12 crashes in its link-time optimiser
# (binds_to_current_def_p), and both exes come out 1.5 to 2 KB smaller
# without it anyway. The link's optimiser runs its partitions side by side
# (-flto=auto: make's job slots, or one per processor): with a bare -flto
# it runs them one after another and warns about it at every link. Their
# number does not depend on it, and so neither do the exe's bytes.
#
# Both the compile and the link's optimiser favour size over speed more
# than -Os does (-Oz: shorter instruction forms, no padding for alignment):
# nothing the programs do waits on the processor. The stack is kept at the
# 4-byte alignment that 32-bit Windows guarantees rather than realigned to
# 16 at every call: GCC still realigns the frame of a function whose
# locals need more.
set(halvex_size_flags -Oz -mpreferred-stack-boundary=2)
set(halvex_sections_script ${CMAKE_CURRENT_LIST_DIR}/product_sections.ld)
# Where program/CMakeLists.txt puts the product's own start-up objects.
set(halvex_start_up_dir ${PROJECT_BINARY_DIR}/program/start-up)
function(halvex_product_code target)
  target_compile_options(${target} PRIVATE
    -fno-exceptions -fno-rtti -fno-asynchronous-unwind-tables -fno-unwind-tables)
  if(WIN32)
    target_compile_options(${target} PRIVATE $<$<CONFIG:MinSizeRel,Release>:-flto -ffat-lto-objects -fno-declone-ctor-dtor ${halvex_size_flags}>)
  endif()
endfunction()

# A product exe: its own code as above and, on Windows, the shared small
# runtime (program/small_runtime_win32.cpp), DLLs from System32 only
# (program/CMakeLists.txt), advapi32 on demand
# (program/advapi32_on_demand_win32.cpp), the header fields below and, in the builds made
# for users, unused sections dropped and symbols stripped. (Compiling with
# -ffunction-sections -fdata-sections as well leaves both exes the same
# size: nearly all of their code is used.)
# The benchmark's breakdown of the bytes (bench/size_by_component.sh) reads
# the line tables of a build with -g and this option on; debug
# information changes no byte of the code or data.
option(HALVEX_KEEP_SYMBOLS "Do not strip the product exes' symbols and debug information" OFF)
if(HALVEX_KEEP_SYMBOLS)
  set(halvex_strip "")
else()
  set(halvex_strip -s)
endif()
function(halvex_product_executable target)
  halvex_product_code(${target})
  if(WIN32)
    target_link_libraries(${target} PRIVATE halvex_small_runtime halvex_advapi32_on_demand)
    halvex_lock_dll_search(${target})
    target_link_options(${target} PRIVATE
      $<$<CONFIG:MinSizeRel,Release>:${halvex_strip} -Wl,--gc-sections -flto=auto ${halvex_size_flags}>)
    # Laid out by the project's own linker script: ld's own, without the
    # sections that cost a file block each and hold a few words or nothing
    # the program uses (product_sections.ld says which).
    target_link_options(${target} PRIVATE
      $<$<CONFIG:MinSizeRel,Release>:-Wl,-T,${halvex_sections_script}>)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${halvex_sections_script})
    # Started by the product's own start-up (program/start_up_win32.cpp)
    # instead of mingw-w64's: the window program's or the console
    # program's, as the target is one or the other. It rests on the
    # linker script's markers, so it goes with it.
    set(kind $<IF:$<BOOL:$<TARGET_PROPERTY:${target},WIN32_EXECUTABLE>>,window,console>)
    target_link_options(${target} PRIVATE
      $<$<CONFIG:MinSizeRel,Release>:-B${halvex_start_up_dir}/${kind}/>)
    add_dependencies(${target} halvex_start_up_console_file halvex_start_up_window_file)
    foreach(kind console window)
      foreach(start_file crt2u.o crtbegin.o crtend.o)
        set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS
          ${halvex_start_up_dir}/${kind}/${start_file})
      endforeach()
    endforeach()
    # The header as Windows 7 and later expect it: OS and subsystem version
    # 6.1 (not 4.0, which gets old frame metrics and compatibility
    # behaviour on Vista and later) and terminal-server aware (no Remote
    # Desktop shims). No link time in the header either: two builds of one
    # commit give the same bytes. And no SEH (IMAGE_DLLCHARACTERISTICS_NO_SEH):
    # the code registers no structured exception handlers, which says to
    # Windows and to scanners that no SafeSEH table is missing.
    target_link_options(${target} PRIVATE
      -Wl,--major-os-version,6,--minor-os-version,1
      -Wl,--major-subsystem-version,6,--minor-subsystem-version,1
      -Wl,--tsaware -Wl,--no-insert-timestamp -Wl,--no-seh)
  endif()
endfunction()

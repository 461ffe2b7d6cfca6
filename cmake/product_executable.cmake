# What makes the product small, in one place for both programs.

# Product code throws no exceptions and asks no types at run time: every
# failure is a returned value (core/errors.h), so it needs no unwind tables
# either. The tests keep all three.
function(halvex_product_code target)
  target_compile_options(${target} PRIVATE
    -fno-exceptions -fno-rtti -fno-asynchronous-unwind-tables -fno-unwind-tables)
endfunction()

# A product exe: its own code as above and, on Windows, the shared small
# runtime (core/small_runtime_win32.cpp) and, in the builds made for users,
# unused sections dropped and symbols stripped. (Compiling with
# -ffunction-sections -fdata-sections as well leaves both exes the same
# size: nearly all of their code is used.)
function(halvex_product_executable target)
  halvex_product_code(${target})
  if(WIN32)
    target_link_libraries(${target} PRIVATE halvex_small_runtime)
    target_link_options(${target} PRIVATE $<$<CONFIG:MinSizeRel,Release>:-s -Wl,--gc-sections>)
  endif()
endfunction()

# What makes a product exe small, in one place for both programs: on
# Windows, the shared small runtime (core/small_runtime_win32.cpp) and, in
# the builds made for users, unused sections dropped and symbols stripped.
# (Compiling with -ffunction-sections -fdata-sections as well leaves both
# exes the same size: nearly all of their code is used.)
function(halvex_product_executable target)
  if(WIN32)
    target_link_libraries(${target} PRIVATE halvex_small_runtime)
    target_link_options(${target} PRIVATE $<$<CONFIG:MinSizeRel,Release>:-s -Wl,--gc-sections>)
  endif()
endfunction()

# The floors between the layers, kept by the build: every quoted #include
# in the product's folders is checked against who may see what, and the
# build stops at the first file that reaches through a floor.
#
#   platform/*.h      the services' interface: sees only itself
#   platform/win32/   the services on Windows: the interface and itself
#   platform/posix/   the same on POSIX
#   core/             the installation: itself and the interface, never a
#                     platform's own headers
#   console/, window/, program/
#                     the programs: core and the interface, and of the
#                     Windows layer only what it exports to Win32-only
#                     code above it (the list below), from files that are
#                     Win32-only themselves
#
# cmake -DROOT=<source dir> [-DSTAMP=<file to touch>] -P include_floors.cmake

# What platform/win32 lends to the Win32 code above it; the rest of it is
# its own.
set(win32_exports
  platform/win32/handles_win32.h
  platform/win32/system_library_win32.h
  platform/win32/utf16_win32.h)

function(floor_refusal file included out)
  set(${out} "" PARENT_SCOPE)
  string(REGEX MATCH "^[^/]+" layer "${file}")
  if(included MATCHES "^platform/(win32|posix)/")
    set(platform_own TRUE)
  else()
    set(platform_own FALSE)
  endif()
  if(file MATCHES "^platform/(win32|posix)/")
    string(REGEX MATCH "^platform/(win32|posix)/" own "${file}")
    if(platform_own AND NOT included MATCHES "^${own}")
      set(${out} "one platform's code includes the other's" PARENT_SCOPE)
    elseif(NOT included MATCHES "^platform/")
      set(${out} "the platform layer includes a layer above it" PARENT_SCOPE)
    endif()
  elseif(file MATCHES "^platform/")
    if(platform_own)
      set(${out} "the services' interface includes one platform's own header" PARENT_SCOPE)
    elseif(NOT included MATCHES "^platform/")
      set(${out} "the platform layer includes a layer above it" PARENT_SCOPE)
    endif()
  elseif(layer STREQUAL "core")
    if(platform_own)
      set(${out} "the core includes one platform's own header" PARENT_SCOPE)
    elseif(NOT included MATCHES "^(core|platform)/")
      set(${out} "the core includes a layer above it" PARENT_SCOPE)
    endif()
  elseif(layer MATCHES "^(console|window|program)$")
    if(platform_own)
      list(FIND win32_exports "${included}" exported)
      if(exported EQUAL -1)
        set(${out} "a header private to the platform layer" PARENT_SCOPE)
      elseif(NOT (layer MATCHES "^(window|program)$" OR file MATCHES "_win32\\.(cpp|h)$"))
        set(${out} "a Windows header in code that is not Windows-only" PARENT_SCOPE)
      endif()
    elseif(included MATCHES "^(bench|tests)/")
      set(${out} "the product includes a test's or the benchmark's header" PARENT_SCOPE)
    elseif(layer STREQUAL "console" AND included MATCHES "^window/")
      set(${out} "the console includes the window's code" PARENT_SCOPE)
    elseif(layer STREQUAL "window" AND included MATCHES "^console/")
      set(${out} "the window includes the console's code" PARENT_SCOPE)
    endif()
  endif()
endfunction()

if(NOT DEFINED ROOT)
  message(FATAL_ERROR "include_floors.cmake: ROOT is not set")
endif()
file(GLOB_RECURSE sources RELATIVE "${ROOT}"
  "${ROOT}/platform/*.h" "${ROOT}/platform/*.cpp" "${ROOT}/core/*.h" "${ROOT}/core/*.cpp"
  "${ROOT}/console/*.h" "${ROOT}/console/*.cpp" "${ROOT}/window/*.h" "${ROOT}/window/*.cpp"
  "${ROOT}/program/*.h" "${ROOT}/program/*.cpp")
set(refusals "")
foreach(file IN LISTS sources)
  file(STRINGS "${ROOT}/${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" included "${line}")
    if(NOT included MATCHES "/")
      # Generated headers (the version) come from the build tree.
      if(EXISTS "${ROOT}/${included}" OR NOT included STREQUAL "halvex_version.h")
        string(APPEND refusals "${file}: #include \"${included}\": not named from the source root\n")
      endif()
      continue()
    endif()
    # A path that steps up ("../platform/win32/...") or that only the
    # including file's folder can resolve would pass a check that reads
    # the path as named from the root: it is refused for that alone.
    if(included MATCHES "(^|/)\\.\\.?/" OR NOT EXISTS "${ROOT}/${included}")
      string(APPEND refusals "${file}: #include \"${included}\": not named from the source root\n")
      continue()
    endif()
    floor_refusal("${file}" "${included}" why)
    if(why)
      string(APPEND refusals "${file}: #include \"${included}\": ${why}\n")
    endif()
  endforeach()
endforeach()
if(refusals)
  message(FATAL_ERROR "Includes through a floor between the layers:\n${refusals}")
endif()
if(DEFINED STAMP)
  file(TOUCH "${STAMP}")
endif()

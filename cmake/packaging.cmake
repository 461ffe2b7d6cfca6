# The release package for Windows users: halvex-setup-<version>-win32.zip
# with the two programs and their guide, halvex-setup.txt, at its top
# level, to be unzipped straight into the toolbox directory: names that no
# toolbox has (README.md stays in the sources; the toolbox has one of its
# own). Made by
#   cmake --build --preset windows --target package
if(NOT WIN32)
  return()
endif()

# Everything the zip holds is in one component, and the package takes that
# component alone: no other install() rule (GoogleTest's, say) reaches it.
set(HALVEX_PACKAGE_COMPONENT release)
foreach(program IN ITEMS halvex-setup halvex-install)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION . COMPONENT ${HALVEX_PACKAGE_COMPONENT})
  endif()
endforeach()
# The guide with CR LF line endings, as Notepad on older Windows needs,
# whatever line endings the checkout gave its source.
set(HALVEX_GUIDE ${CMAKE_CURRENT_BINARY_DIR}/halvex-setup.txt)
configure_file(${PROJECT_SOURCE_DIR}/docs/halvex-setup.txt ${HALVEX_GUIDE} @ONLY NEWLINE_STYLE CRLF)
install(FILES ${HALVEX_GUIDE} DESTINATION . COMPONENT ${HALVEX_PACKAGE_COMPONENT})

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME halvex-setup)
set(CPACK_PACKAGE_VENDOR "${HALVEX_COMPANY}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME halvex-setup-${PROJECT_VERSION}-win32)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_INSTALL_CMAKE_PROJECTS
    "${CMAKE_BINARY_DIR};${PROJECT_NAME};${HALVEX_PACKAGE_COMPONENT};/")
include(CPack)

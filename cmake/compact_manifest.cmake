# A program's manifest as it goes into the exe: the project's version put
# in, and the comments, the indentation and the line breaks that explain the
# source taken out. Windows reads the XML the same either way, and every
# byte of it is carried in the exe's resources.
function(halvex_configure_manifest input output)
  set(source ${CMAKE_CURRENT_SOURCE_DIR}/${input})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  file(READ ${source} text)
  # A comment's text has no "--" in it (XML forbids one).
  string(REGEX REPLACE "<!--([^-]|-[^-])*-->" "" text "${text}")
  string(REGEX REPLACE ">[ \t\r\n]+<" "><" text "${text}")
  # What is left are breaks between one element's attributes.
  string(REGEX REPLACE "[\r\n]+[ \t]*" " " text "${text}")
  string(STRIP "${text}" text)
  # Written only when it changes, so the resources are not rebuilt for
  # nothing.
  file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${output} CONTENT "${text}" @ONLY)
endfunction()

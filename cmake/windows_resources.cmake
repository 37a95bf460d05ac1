# The Windows programs' resources: a version resource (product, a short
# description, the project's version, copyright and licence in the file's
# properties, in the edition's language), an application manifest (the
# supported Windows versions, long paths, no elevation) and the icon
# (app/windows/zepra.ico, 16, 32, 48 and 256 pixels, drawn by
# tools/windows_icon.py), compiled by the resource compiler (windres) as
# CMake's RC language.
#
# zepra_windows_resources(TARGET PROGRAM LANGUAGE DESCRIPTION)
#   LANGUAGE: english (U.S. English, 0x409) or russian (0x419); the version
#   block's strings are Unicode (code page 1200) either way.

# The copyright line of LICENSE: "Copyright (c) <years> <holder>".
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE zepra_copyright REGEX "^Copyright \\(c\\) ")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
string(REGEX REPLACE "^Copyright \\(c\\) " "" ZEPRA_RC_YEARS_AND_HOLDER "${zepra_copyright}")
string(REGEX REPLACE "^[-0-9, ]+" "" ZEPRA_RC_HOLDER "${ZEPRA_RC_YEARS_AND_HOLDER}")

set(ZEPRA_RC_ICON ${PROJECT_SOURCE_DIR}/app/windows/zepra.ico)

function(zepra_windows_resources target program language description)
  set(ZEPRA_RC_PROGRAM ${program})
  set(ZEPRA_RC_DESCRIPTION "${description}")
  if(language STREQUAL "russian")
    set(ZEPRA_RC_LANGUAGE "LANG_RUSSIAN, SUBLANG_DEFAULT")
    set(ZEPRA_RC_LANGUAGE_ID 0x419)
    set(ZEPRA_RC_BLOCK 041904B0)
    set(ZEPRA_RC_LICENCE "Лицензия MIT: см. LICENSE.txt")
    set(ZEPRA_RC_COMMENTS "Свободная программа под лицензией MIT (LICENSE.txt рядом с программой).")
  else()
    set(ZEPRA_RC_LANGUAGE "LANG_ENGLISH, SUBLANG_ENGLISH_US")
    set(ZEPRA_RC_LANGUAGE_ID 0x409)
    set(ZEPRA_RC_BLOCK 040904B0)
    set(ZEPRA_RC_LICENCE "MIT License: see LICENSE.txt")
    set(ZEPRA_RC_COMMENTS "Licensed under the MIT License, as LICENSE.txt beside the program says.")
  endif()
  set(ZEPRA_RC_MANIFEST ${CMAKE_BINARY_DIR}/resources/${program}.manifest)
  configure_file(${PROJECT_SOURCE_DIR}/app/windows/zepra.manifest.in ${ZEPRA_RC_MANIFEST} @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/app/windows/zepra.rc.in
                 ${CMAKE_BINARY_DIR}/resources/${program}.rc @ONLY)
  target_sources(${target} PRIVATE ${CMAKE_BINARY_DIR}/resources/${program}.rc)
  # The script names the manifest and the icon, which windres reads.
  set_source_files_properties(${CMAKE_BINARY_DIR}/resources/${program}.rc PROPERTIES
                              OBJECT_DEPENDS "${ZEPRA_RC_MANIFEST};${ZEPRA_RC_ICON}")
endfunction()

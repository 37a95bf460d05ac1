# The Windows programs' resources: a version resource (product, description,
# the project's version, copyright and licence in the file's properties), an
# application manifest (the supported Windows versions, long paths, no
# elevation) and the icon drawn by windows_icon.cmake, compiled by the
# resource compiler (windres) as CMake's RC language.
#
# zepra_windows_resources(TARGET PROGRAM DESCRIPTION)

include(${CMAKE_CURRENT_LIST_DIR}/windows_icon.cmake)

# The copyright line of LICENSE: "Copyright (c) <years> <holder>".
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE zepra_copyright REGEX "^Copyright \\(c\\) ")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
string(REGEX REPLACE "^Copyright \\(c\\) " "" ZEPRA_RC_YEARS_AND_HOLDER "${zepra_copyright}")
string(REGEX REPLACE "^[-0-9, ]+" "" ZEPRA_RC_HOLDER "${ZEPRA_RC_YEARS_AND_HOLDER}")

set(ZEPRA_RC_ICON ${CMAKE_BINARY_DIR}/resources/icon.rc)
zepra_write_icon_rc(${ZEPRA_RC_ICON})
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${CMAKE_CURRENT_LIST_DIR}/windows_icon.cmake)

function(zepra_windows_resources target program description)
  set(ZEPRA_RC_PROGRAM ${program})
  set(ZEPRA_RC_DESCRIPTION "${description}")
  set(ZEPRA_RC_MANIFEST ${CMAKE_BINARY_DIR}/resources/${program}.manifest)
  configure_file(${PROJECT_SOURCE_DIR}/app/windows/zepra.manifest.in ${ZEPRA_RC_MANIFEST} @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/app/windows/zepra.rc.in
                 ${CMAKE_BINARY_DIR}/resources/${program}.rc @ONLY)
  target_sources(${target} PRIVATE ${CMAKE_BINARY_DIR}/resources/${program}.rc)
  # The script names the manifest and the icon, which windres reads.
  set_source_files_properties(${CMAKE_BINARY_DIR}/resources/${program}.rc PROPERTIES
                              OBJECT_DEPENDS "${ZEPRA_RC_MANIFEST};${ZEPRA_RC_ICON}")
endfunction()

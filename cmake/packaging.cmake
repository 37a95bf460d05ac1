# The Debian package: `cpack -G DEB` in the build folder gives
# zepra_<version>_<architecture>.deb with what `cmake --install` puts under
# /usr: the two programs in /usr/bin, their gzipped manual pages in
# /usr/share/man/man1, and in /usr/share/doc/zepra the licence in Debian's
# machine-readable copyright format and the package's changelog.

# The maintainer: -DZEPRA_PACKAGE_MAINTAINER="Name <address>" sets it. By
# default it is the packager's, as Debian's own tools (dch, debuild) take it
# from the environment: the name from DEBFULLNAME or NAME, the address from
# DEBEMAIL or EMAIL. Without an address there, the project's name with the
# address zepra@example.org, which a published package must replace.
if(NOT DEFINED ZEPRA_PACKAGE_MAINTAINER)
  set(address "$ENV{DEBEMAIL}")
  if(NOT address)
    set(address "$ENV{EMAIL}")
  endif()
  set(name "$ENV{DEBFULLNAME}")
  if(NOT name)
    set(name "$ENV{NAME}")
  endif()
  if(NOT address)
    set(name "zepra developers")
    set(address "zepra@example.org")
  elseif(NOT name)
    set(name "zepra developers")
  endif()
  set(ZEPRA_PACKAGE_MAINTAINER "${name} <${address}>")
endif()
set(ZEPRA_PACKAGE_MAINTAINER "${ZEPRA_PACKAGE_MAINTAINER}" CACHE STRING
    "The Debian package's maintainer, as \"Name <address>\"")

# /usr/share/doc/zepra: copyright (the licence of LICENSE, as Debian's format
# 1.0 gives it: the text indented, a blank row as " .") and changelog.gz.
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE licence_rows)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
set(holder "")
set(licence_text "")
set(in_text OFF)
foreach(row IN LISTS licence_rows)
  if(row MATCHES "^Copyright \\(c\\) (.*)$")
    set(holder "${CMAKE_MATCH_1}")
  elseif(row MATCHES "^Permission is hereby granted")
    set(in_text ON)
  endif()
  if(in_text)
    if(row STREQUAL "")
      string(APPEND licence_text " .\n")
    else()
      string(APPEND licence_text " ${row}\n")
    endif()
  endif()
endforeach()
set(ZEPRA_DOC_DIR ${CMAKE_CURRENT_BINARY_DIR}/doc)
file(WRITE ${ZEPRA_DOC_DIR}/copyright
     "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
     "Upstream-Name: zepra\n"
     "\n"
     "Files: *\n"
     "Copyright: ${holder}\n"
     "License: Expat\n"
     "${licence_text}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/changelog.in ${ZEPRA_DOC_DIR}/changelog @ONLY)
set(ZEPRA_DOC_FILES ${ZEPRA_DOC_DIR}/copyright ${ZEPRA_DOC_DIR}/changelog)
if(ZEPRA_GZIP)
  execute_process(COMMAND ${ZEPRA_GZIP} -9 -n -k -f ${ZEPRA_DOC_DIR}/changelog
                  COMMAND_ERROR_IS_FATAL ANY)
  set(ZEPRA_DOC_FILES ${ZEPRA_DOC_DIR}/copyright ${ZEPRA_DOC_DIR}/changelog.gz)
endif()
if(NOT WIN32)
  install(FILES ${ZEPRA_DOC_FILES} DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

set(CPACK_PACKAGE_NAME zepra)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "zepra developers")
set(CPACK_PACKAGE_CONTACT "${ZEPRA_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "multi-layer air-core coil designer (Wheeler's formula)")
set(CPACK_PACKAGE_DESCRIPTION
    "zepra asks for an inductance in millihenries and the diameters of the wire and\n"
    "of the coil form in millimetres, searches for the number of layers and turns\n"
    "by Wheeler's multi-layer formula and prints the finished coil: its diameters,\n"
    "depth and length, the length of wire, the layers and turns, the inductance\n"
    "reached and the DC resistance. zepra is the English edition, zepra-ru the\n"
    "Russian one. zepra-table designs many coils in one command, from CSV files\n"
    "or sweeps, and writes CSV, TSV or JSON Lines.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

# Dependencies: what dpkg-shlibdeps finds the programs need (dpkg-dev, and
# CPack's use of `file`). It reads this machine's package database, which
# knows nothing of a cross build's target libraries, so a cross build, or a
# machine without the tools, names instead what dpkg-shlibdeps gives on
# Debian 12 (bookworm).
find_program(ZEPRA_DPKG_SHLIBDEPS dpkg-shlibdeps)
find_program(ZEPRA_FILE file)
if(NOT CMAKE_CROSSCOMPILING AND ZEPRA_DPKG_SHLIBDEPS AND ZEPRA_FILE)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  if(ZEPRA_FULLY_STATIC)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "")
  elseif(ZEPRA_STATIC_RUNTIME)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= 2.34)")
  else()
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= 2.34), libgcc-s1 (>= 3.0), libstdc++6 (>= 11)")
  endif()
endif()

# A native build takes the architecture from `dpkg --print-architecture`;
# a cross build names its target's.
if(CMAKE_CROSSCOMPILING)
  if(CMAKE_SYSTEM_PROCESSOR STREQUAL "aarch64")
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
  elseif(CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
  elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^i.86$")
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE i386)
  elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^armv7")
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE armhf)
  else()
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${CMAKE_SYSTEM_PROCESSOR})
  endif()
endif()

# The Windows build: `cpack -G ZIP` gives zepra-<version>-win64.zip, to be
# unpacked and run: the two statically linked programs in bin/, and for the
# user, with CR LF line ends: README.txt (app/windows/README.txt: running
# the programs, the keys, redirected use from cmd and PowerShell),
# LICENSE.txt, and the manuals written for Windows in doc/:
# app/windows/zepra.txt in English (ASCII) and app/windows/zepra-ru.txt in
# Russian (UTF-8 with a byte order mark, which Notepad reads), and
# zepra-table's manual page as plain text. The developers' README and the
# troff pages stay out.
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME zepra-${PROJECT_VERSION}-win64)
  set(CPACK_PACKAGING_INSTALL_PREFIX "")
  set(windows_docs ${CMAKE_CURRENT_BINARY_DIR}/windows-docs)
  configure_file(${PROJECT_SOURCE_DIR}/app/windows/README.txt ${windows_docs}/README.txt @ONLY
                 NEWLINE_STYLE CRLF)
  configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${windows_docs}/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${windows_docs}/README.txt ${windows_docs}/LICENSE.txt DESTINATION .)
  foreach(page ${ZEPRA_EDITIONS})
    configure_file(${PROJECT_SOURCE_DIR}/app/windows/${page}.txt ${windows_docs}/doc/${page}.txt @ONLY
                   NEWLINE_STYLE CRLF)
    install(FILES ${windows_docs}/doc/${page}.txt DESTINATION doc)
  endforeach()
  # zepra-table's manual page, as plain text (formatted by groff when CMake
  # configures).
  find_program(ZEPRA_GROFF groff)
  if(ZEPRA_GROFF)
    set(manuals)
    foreach(page zepra-table)
      # Plain ASCII: no bold, underline or overstrike, no escape sequences.
      execute_process(COMMAND ${ZEPRA_GROFF} -t -man -Tascii -P-cbou
                              ${CMAKE_CURRENT_BINARY_DIR}/app/man/${page}.1
                      OUTPUT_VARIABLE text COMMAND_ERROR_IS_FATAL ANY)
      string(REPLACE "\n" "\r\n" text "${text}")
      set(old "")
      if(EXISTS ${windows_docs}/${page}.txt)
        file(READ ${windows_docs}/${page}.txt old)
      endif()
      if(NOT old STREQUAL text)
        file(WRITE ${windows_docs}/${page}.txt "${text}")
      endif()
      list(APPEND manuals ${windows_docs}/${page}.txt)
    endforeach()
    install(FILES ${manuals} DESTINATION doc)
  else()
    message(WARNING "groff was not found (Debian: groff-base): the zip holds no zepra-table manual")
  endif()
endif()

include(CPack)

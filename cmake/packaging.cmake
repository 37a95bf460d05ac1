# The Debian package: `cpack -G DEB` in the build folder gives
# zepra_<version>_<architecture>.deb with what `cmake --install` puts under
# /usr: the two programs in /usr/bin and their gzipped manual pages in
# /usr/share/man/man1.

set(CPACK_PACKAGE_NAME zepra)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "zepra developers")
set(CPACK_PACKAGE_CONTACT "zepra developers <zepra@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "multi-layer air-core coil designer (Wheeler's formula)")
set(CPACK_PACKAGE_DESCRIPTION
    "zepra asks for an inductance in millihenries and the diameters of the wire and\n"
    "of the coil form in millimetres, searches for the number of layers and turns\n"
    "by Wheeler's multi-layer formula and prints the finished coil: its diameters,\n"
    "depth and length, the length of wire, the layers and turns, the inductance\n"
    "reached and the DC resistance. zepra is the English edition, zepra-ru the\n"
    "Russian one.")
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
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= 2.34), libgcc-s1 (>= 3.0), libstdc++6 (>= 11)")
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
# unpacked and run: the two statically linked programs in bin/ and the README.
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME zepra-${PROJECT_VERSION}-win64)
  set(CPACK_PACKAGING_INSTALL_PREFIX "")
  install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION .)
endif()

include(CPack)

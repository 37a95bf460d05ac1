# Cross build for 64-bit Windows with Debian's mingw-w64 cross compiler
# (g++-mingw-w64-x86-64). Its long double is the x87 80-bit format, so the
# native arithmetic applies. Everything is linked statically: the programs
# are single .exe files that need no DLL beside them (no libstdc++,
# libgcc or winpthread DLL). Test programs run under Wine (wine64).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZEPRA_TARGET_TRIPLE x86_64-w64-mingw32)
set(ZEPRA_TARGET_SYSROOT /usr/${ZEPRA_TARGET_TRIPLE})

# The posix thread model: the full C++ thread library, with winpthread
# linked in statically like the rest.
set(CMAKE_C_COMPILER ${ZEPRA_TARGET_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZEPRA_TARGET_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${ZEPRA_TARGET_TRIPLE}-windres)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

set(CMAKE_FIND_ROOT_PATH ${ZEPRA_TARGET_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Wine's loader lives in its own library folder (the `wine` wrapper on PATH
# is a separate package). WINEDEBUG=-all keeps its diagnostics out of the
# test output. The first start creates the Wine prefix (~/.wine), which
# takes some seconds.
find_program(ZEPRA_WINE64 wine64
             PATHS /usr/lib/wine /usr/lib64/wine /usr/lib/x86_64-linux-gnu/wine
             NO_DEFAULT_PATH)
if(NOT ZEPRA_WINE64)
  find_program(ZEPRA_WINE64 NAMES wine64 wine)
endif()
if(ZEPRA_WINE64)
  set(CMAKE_CROSSCOMPILING_EMULATOR env WINEDEBUG=-all ${ZEPRA_WINE64})
endif()

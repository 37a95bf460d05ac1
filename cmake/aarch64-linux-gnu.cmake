# Cross build for 64-bit ARM Linux with Debian's cross compiler
# (g++-aarch64-linux-gnu, libc6-dev-arm64-cross). Test programs run under
# qemu-user, which finds the target's loader and libraries under the sysroot.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(ZEPRA_TARGET_TRIPLE aarch64-linux-gnu)
set(ZEPRA_TARGET_SYSROOT /usr/${ZEPRA_TARGET_TRIPLE})

set(CMAKE_C_COMPILER ${ZEPRA_TARGET_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${ZEPRA_TARGET_TRIPLE}-g++)

# Headers, libraries and packages come from the target's tree only; programs
# run during the build (none but the emulator) from the build machine.
set(CMAKE_FIND_ROOT_PATH ${ZEPRA_TARGET_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Every test program, and the test discovery of the GoogleTest binaries, runs
# through this command.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L ${ZEPRA_TARGET_SYSROOT})

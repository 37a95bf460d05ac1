# Build for WebAssembly with Debian's Emscripten (emscripten, node-acorn).
# Its long double is the 128-bit software format, so the software extended
# format is forced on. Programs and test programs are node modules: they run
# through node, whose built-in fetch the generated loader must not see.
# em++ loads the acorn module from Debian's shared node modules: the presets
# set NODE_PATH for the build; it is set here too for CMake's own checks.
if(NOT DEFINED ENV{NODE_PATH})
  set(ENV{NODE_PATH} /usr/share/nodejs)
endif()
find_program(ZEPRA_NODE NAMES node nodejs REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${ZEPRA_NODE} --no-experimental-fetch)
# Its libc++ (13) has no std::bit_cast: the code uses its own
# (calc/bit_cast.h). The run's endings (faults, break, input past end) are
# exceptions, which Emscripten turns off unless asked.
#
# Speed: the whole program is optimised as one (-flto): the software
# extended format's operations then come together with the searches that
# use them. The module's own optimiser (Binaryen) inlines functions of up to
# 20 instructions everywhere and light ones (no loop, no call) of up to 200:
# the compiler's 128-bit helpers for shifts and products (WebAssembly has no
# 128-bit integer) are then inlined and the halves known to be zero dropped
# (README's Speed section has what each gains). A function called
# from one place only is inlined there up to 1000 instructions, not at any
# size: the turn search stays a function of its own, which the engine can
# optimise between its calls (see search.cc).
set(CMAKE_CXX_FLAGS_INIT "-fexceptions -flto")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fexceptions -flto -sBINARYEN_EXTRA_PASSES=--always-inline-max-function-size=20,--flexible-inline-max-function-size=200,--one-caller-inline-max-function-size=1000")
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

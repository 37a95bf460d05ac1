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
# Its libc++ (13) has no std::bit_cast: one from the compiler's builtin is
# included first. The run's endings (faults, break, input past end) are
# exceptions, which Emscripten turns off unless asked.
set(CMAKE_CXX_FLAGS_INIT "-include ${CMAKE_CURRENT_LIST_DIR}/wasm/bit_cast.h -fexceptions")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fexceptions")
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

#!/usr/bin/env bash
# Sourced by run_fuzz.sh and run_long.sh: builds both fuzzers with Clang into
# $build (ZEPRA_FUZZ_BUILD, default build/fuzz) and sets $here, $root, $build
# and $seeds (the committed seed corpus, one folder per fuzzer).
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${ZEPRA_FUZZ_BUILD:-$root/build/fuzz}
seeds=$here/corpus
mkdir -p "$build"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_CXX_COMPILER=clang++ > "$build.configure.log" 2>&1 ||
  { cat "$build.configure.log"; exit 1; }
cmake --build "$build" --target answer_fuzz editor_fuzz

# The longest input each fuzzer is given. An answer line holds 255 bytes at
# most: 1000 keys are room for a full line, its editing and further answers.
declare -A max_len=([answer]=300 [editor]=1000)

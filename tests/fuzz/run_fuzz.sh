#!/usr/bin/env bash
# Builds the fuzzers with Clang and runs each for a bounded time.
#   tests/fuzz/run_fuzz.sh [seconds per fuzzer]      (default 60)
# ZEPRA_FUZZ_BUILD chooses the build folder (default build/fuzz).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
seconds=${1:-60}
build=${ZEPRA_FUZZ_BUILD:-$root/build/fuzz}
mkdir -p "$build"

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_CXX_COMPILER=clang++ > "$build.configure.log" 2>&1 ||
  { cat "$build.configure.log"; exit 1; }
cmake --build "$build" --target answer_fuzz editor_fuzz

# Seeds: one of each form of answer.
corpus="$build/corpus"
mkdir -p "$corpus"
i=0
for seed in "" "12" " 1 2. 5 " "-0.35E-2" "1E39x" "3.4028235E38" "1E-45" "..5" \
            "&HFFFF&" "&o-17%" "&H-80000000&" "12%" "1.5#" "7.0064923216240854E-46" \
            "000000000000000000000123456789012345678901234567890E-30"; do
  printf '%s' "$seed" > "$corpus/seed$i"
  i=$((i + 1))
done

# Crash inputs land in the build folder, not in the source tree.
"$build/answer_fuzz" -max_total_time="$seconds" -max_len=300 -print_final_stats=1 \
  -artifact_prefix="$build/" "$corpus"

# The line editor: random keys and bytes, from an empty corpus.
mkdir -p "$build/editor-corpus"
"$build/editor_fuzz" -max_total_time="$seconds" -max_len=2000 -print_final_stats=1 \
  -artifact_prefix="$build/editor-" "$build/editor-corpus"

#!/usr/bin/env bash
# Builds the fuzzers with Clang and runs each for a bounded time, from a
# scratch copy of the committed seed corpus (tests/fuzz/corpus/<fuzzer>).
#   tests/fuzz/run_fuzz.sh [seconds per fuzzer]      (default 60)
# ZEPRA_FUZZ_BUILD chooses the build folder (default build/fuzz).
set -euo pipefail
source "$(dirname "$0")/build_fuzzers.sh"
seconds=${1:-60}

for fuzzer in answer editor; do
  # Crash inputs land in the build folder, not in the source tree.
  corpus="$build/corpus-$fuzzer"
  rm -rf "$corpus"
  cp -r "$seeds/$fuzzer" "$corpus"
  "$build/${fuzzer}_fuzz" -max_total_time="$seconds" -max_len="${max_len[$fuzzer]}" \
    -print_final_stats=1 -artifact_prefix="$build/$fuzzer-" "$corpus"
done

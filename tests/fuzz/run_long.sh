#!/usr/bin/env bash
# Long fuzzing: each fuzzer in turn, with parallel workers (libFuzzer's fork
# mode), on a working corpus that is kept between runs.
#   tests/fuzz/run_long.sh [seconds per fuzzer] [workers]   (1800, nproc)
# The working corpus of a fuzzer is $build/long/<fuzzer>, started from the
# committed seeds (tests/fuzz/corpus/<fuzzer>) and grown by every run; a
# crash stops that fuzzer and leaves its input as $build/long/<fuzzer>-crash-*.
# ZEPRA_FUZZ_SEEDS=refresh rewrites the committed seeds afterwards as a
# minimal set of the working corpus with the same edge coverage.
# ZEPRA_FUZZ_BUILD chooses the build folder (default build/fuzz).
set -euo pipefail
source "$(dirname "$0")/build_fuzzers.sh"
seconds=${1:-1800}
workers=${2:-$(nproc)}

status=0
for fuzzer in answer editor; do
  corpus="$build/long/$fuzzer"
  mkdir -p "$corpus"
  cp -n "$seeds/$fuzzer"/* "$corpus"/
  log="$build/long/$fuzzer.log"
  echo "== $fuzzer: $seconds s, $workers workers, log $log"
  "$build/${fuzzer}_fuzz" -fork="$workers" -max_total_time="$seconds" \
    -max_len="${max_len[$fuzzer]}" -artifact_prefix="$build/long/$fuzzer-" \
    "$corpus" > "$log" 2>&1 || status=1
  # Fork mode's last status line: "#<executions>: cov: ... time: <seconds>s ...".
  last=$(grep -E '^#[0-9]+: cov:' "$log" | tail -n 1 || true)
  runs=$(sed -E 's/^#([0-9]+):.*/\1/' <<< "$last")
  took=$(sed -E 's/.* time: ([0-9]+)s.*/\1/' <<< "$last")
  if [ -n "$last" ] && [ "$took" -gt 0 ]; then
    echo "$fuzzer: $runs executions in $took s, $((runs / took)) per second; $last"
  fi
  grep -E '^(==[0-9]+==ERROR|SUMMARY|editor_fuzz:|artifact_prefix|Test unit written)' "$log" || true

  if [ "${ZEPRA_FUZZ_SEEDS:-}" = refresh ]; then
    fresh="$build/long/$fuzzer-seeds"
    rm -rf "$fresh" && mkdir -p "$fresh"
    "$build/${fuzzer}_fuzz" -merge=1 -use_counters=0 -max_len="${max_len[$fuzzer]}" \
      "$fresh" "$corpus" > "$build/long/$fuzzer-merge.log" 2>&1
    rm -rf "${seeds:?}/$fuzzer" && mv "$fresh" "$seeds/$fuzzer"
    echo "$fuzzer: $(ls "$seeds/$fuzzer" | wc -l) seeds in $seeds/$fuzzer"
  fi
done
exit $status

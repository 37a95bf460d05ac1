#!/bin/bash
# The search as the whole program runs it beside the plain search as a whole
# program (zepra_plain_search_run), on the same three answers, in one run:
# the best of five wall times of each and their ratio, and, where valgrind is
# installed, the instructions per Wheeler evaluation of each (callgrind)
# and their ratio.
#
# usage: bench/search_ratio.sh [build-dir] [mH mm mm]
#   default: build/default, 1E30 2540 1 (500035 layer counts, 7.5 M evaluations)
set -euo pipefail
build=${1:-build/default}
answers=$(printf '%s\n' "${2:-1E30}" "${3:-2540}" "${4:-1}")
program=$build/app/zepra
plain=$build/bench/zepra_plain_search_run

best_of_five() {
  local best= t
  for _ in 1 2 3 4 5; do
    local start=$(date +%s%N)
    printf '%s\n' "$answers" | "$1" > /dev/null 2>&1
    t=$(( $(date +%s%N) - start ))
    if [[ -z $best || $t -lt $best ]]; then best=$t; fi
  done
  echo "$best"
}

evaluations=$(printf '%s\n' "$answers" | "$plain" 2>&1 >/dev/null | awk '{print $4}')
program_ns=$(best_of_five "$program")
plain_ns=$(best_of_five "$plain")
awk -v p="$program_ns" -v q="$plain_ns" -v e="$evaluations" 'BEGIN {
  printf "wall time: program %.1f ms, plain %.1f ms, ratio %.2f (%d evaluations)\n",
         p / 1e6, q / 1e6, p / q, e }'

if command -v valgrind > /dev/null; then
  instructions() {
    printf '%s\n' "$answers" | valgrind --tool=callgrind --callgrind-out-file=/dev/null "$1" \
      2>&1 >/dev/null | awk '/Collected/ {print $4}'
  }
  program_ir=$(instructions "$program")
  plain_ir=$(instructions "$plain")
  awk -v p="$program_ir" -v q="$plain_ir" -v e="$evaluations" 'BEGIN {
    printf "instructions per evaluation (whole process): program %.1f, plain %.1f, ratio %.2f\n",
           p / e, q / e, p / q }'
fi

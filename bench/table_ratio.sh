#!/usr/bin/env bash
# zepra-table's two speed figures, in one run on the same rows:
#   1. ROWS everyday designs (default 10000) by zepra-table on all threads
#      against a shell loop that runs zepra once per row (goal: >= 100x);
#   2. zepra-table on all threads against zepra-table -j 1 (goal: >= 0.7 x
#      the number of cores).
# Each zepra-table time is the least of RUNS runs (default 10), with hyperfine
# where it is installed and python3's clock otherwise, of the process alone
# (no shell starts it: a shell's start, some milliseconds, is no part of
# zepra-table's time); the loop runs once, in bash. Every run writes to
# /dev/null; all read the same CSV file. The cores are
# those the script may use (nproc): "taskset -c 0-3 bench/table_ratio.sh"
# measures on four.
#
# usage: bench/table_ratio.sh [zepra-table] [zepra] [rows] [runs]
#   defaults: build/default/app/zepra-table, build/default/app/zepra, 10000, 10
set -euo pipefail
cd "$(dirname "$0")/.."
table=$(realpath "${1:-build/default/app/zepra-table}")
zepra=$(realpath "${2:-build/default/app/zepra}")
rows=${3:-10000}
runs=${4:-10}
cores=$(nproc)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Everyday coils: 10 uH to 10 mH, wire 0.1 to 2 mm, form 5 to 100 mm, each
# to three digits.
awk -v rows="$rows" 'BEGIN {
  srand(1)
  for (r = 0; r < rows; r++)
    printf "%.3g,%.3g,%.3g\n", 10 ^ (-2 + 3 * rand()), 0.1 + 1.9 * rand(), 5 + 95 * rand()
}' >"$work/rows.csv"

# The least wall time of a command (its words), in seconds, started without
# a shell, its output to /dev/null: hyperfine's, or python3's clock around
# the process (/usr/bin/time counts only to 10 ms).
least_time() {
  if command -v hyperfine >/dev/null; then
    hyperfine --runs "$runs" --shell=none --style none --export-json "$work/h.json" \
      "$(printf '%q ' "$@")" >/dev/null 2>&1
    python3 -c 'import json,sys; print(min(json.load(open(sys.argv[1]))["results"][0]["times"]))' "$work/h.json"
  else
    python3 - "$runs" "$@" <<'TIME'
import subprocess, sys, time
best = None
for _ in range(int(sys.argv[1])):
    start = time.perf_counter()
    subprocess.run(sys.argv[2:], check=True, stdout=subprocess.DEVNULL)
    took = time.perf_counter() - start
    best = took if best is None else min(best, took)
print(best)
TIME
  fi
}

cat >"$work/loop.sh" <<LOOP
while IFS=, read -r inductance wire form; do
  printf '%s\r\n%s\r\n%s\r\n' "\$inductance" "\$wire" "\$form" | "$zepra"
done <"$work/rows.csv"
LOOP

all=$(least_time "$table" -j "$cores" "$work/rows.csv")
one=$(least_time "$table" -j 1 "$work/rows.csv")
loop=$(runs=1 least_time bash -c "bash '$work/loop.sh' 2>/dev/null")

awk -v rows="$rows" -v cores="$cores" -v all="$all" -v one="$one" -v loop="$loop" 'BEGIN {
  printf "%d everyday designs, %d cores\n", rows, cores
  printf "zepra-table, all threads: %.4f s; -j 1: %.4f s; a loop running zepra per row: %.2f s\n", all, one, loop
  printf "loop / zepra-table:         %7.1fx  (goal >= 100x)\n", loop / all
  printf "-j 1 / all threads:         %7.2fx  (goal >= %.1fx, 0.7 x %d cores)\n", one / all, 0.7 * cores, cores
}'

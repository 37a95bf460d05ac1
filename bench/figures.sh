#!/bin/bash
# Every speed figure of the program, each measured in this one run beside its
# yardstick:
#   - the search as the program runs it against a plain long double search
#     (wall time and callgrind instructions per evaluation, search_ratio.sh);
#   - a long search on an 80x25 pseudo-terminal against the same run
#     redirected (process_times.py);
#   - the break's reaction during a long search on a pseudo-terminal, from
#     the Ctrl+C byte to "*Break*" (break_reaction.py);
#   - the write() calls of the typical run typed on a terminal, and the bytes
#     each kind of key sends in the middle of an answer (the terminal tests
#     that hold those bounds, run under tmux);
#   - start-up: the typical run redirected against a C program that returns
#     0, for this build and, when it is there, the fully static release build;
#   - the long search of the software extended format build against this
#     build's (soft_ratio.sh), when the soft build is there;
#   - zepra-table: 10000 everyday designs against a loop running zepra per
#     row, and on all threads against one thread (table_ratio.sh).
#
# usage: bench/figures.sh [build-dir] [release-build-dir] [soft-build-dir]
#   defaults: build/default, build/release (cmake --preset release),
#   build/soft (cmake --preset soft)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}
release=${2:-build/release}
soft=${3:-build/soft}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "== the search, program / plain"
bash bench/search_ratio.sh "$build"

echo "== a long search on a terminal / redirected"
python3 bench/process_times.py terminal "$build/app/zepra" 1E30 2540 1
python3 bench/process_times.py terminal "$build/app/zepra" 1.5E11 2.54E7 1

echo "== the break during a long search on a terminal"
python3 bench/break_reaction.py "$build/app/zepra" 20

echo "== writes and bytes on a terminal"
bash tests/tmux/terminal_writes.sh "$build/app" | grep 'write() calls'
bash tests/tmux/editor_typing_bytes.sh "$build/app" |
  awk '/^bytes sent for/ { n = $4; total = $NF; what = $0
         sub(/^bytes sent for [0-9]+ /, "", what); sub(/: [0-9]+$/, "", what)
         printf "bytes per key, %s: %.1f (%d for %d)\n", what, total / n, total, n }'

echo "== start-up, typical run / C return 0"
printf 'int main(void) { return 0; }\n' > "$work/return0.c"
cc -O2 -o "$work/return0" "$work/return0.c"
python3 bench/process_times.py start-up "$build/app/zepra" "$work/return0"
if [ -x "$release/app/zepra" ]; then
  python3 bench/process_times.py start-up "$release/app/zepra" "$work/return0"
else
  echo "no release build at $release (cmake --preset release && cmake --build --preset release)"
fi

echo "== the long search, soft build / x87 build"
if [ -x "$soft/app/zepra" ]; then
  bash bench/soft_ratio.sh "$soft/app/zepra" "$build/app/zepra"
else
  echo "no soft build at $soft (cmake --preset soft && cmake --build --preset soft)"
fi

echo "== zepra-table: 10000 designs / a loop of zepra; all threads / one"
bash bench/table_ratio.sh "$build/app/zepra-table" "$build/app/zepra"

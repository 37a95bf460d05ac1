#!/bin/bash
# The long search typed in the Windows console against the same run
# redirected, under Wine: the program runs in an 80x25 tmux pane (Wine's
# console on a terminal, as the Windows tmux tests use it), each answer
# typed once its question shows, and the time is taken from the last Enter
# to the program's end; the redirected run (answers from a pipe, output to
# /dev/null) is timed from its start to its end, Wine's start-up included.
# Best of ZEPRA_BENCH_RUNS (default 3) each, and their ratio (the goal: at
# most 1.5). The typical run redirected is printed too: Wine's own start-up
# and exit.
#
# usage: bench/windows_console.sh [build-dir] [mH mm mm]
#   defaults: build/windows, 1E30 2540 1
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/windows}
answers=("${2:-1E30}" "${3:-2540}" "${4:-1}")
program=$(realpath "$build/app/zepra.exe")
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=$(command -v wine64 || command -v wine)
command -v tmux >/dev/null || { echo "bench/windows_console.sh needs tmux" >&2; exit 2; }
work=$(mktemp -d)
socket=zepra-bench-$$
tm() { tmux -L "$socket" -f /dev/null "$@"; }
trap 'tm kill-server >/dev/null 2>&1; rm -rf "$work"' EXIT

now() { date +%s%N; }

wait_for() {  # TEXT: until the pane shows it (60 s at most)
  local i=0
  until tm capture-pane -p -t bench | grep -qF -- "$1"; do
    i=$((i + 1))
    [ "$i" -le 6000 ] && [ ! -e "$work/rc" ] || {
      echo "\"$1\" did not appear; the pane shows:" >&2
      tm capture-pane -p -t bench >&2
      exit 1
    }
    sleep 0.01
  done
}

typed_ns() {
  rm -f "$work/rc"
  tm kill-server >/dev/null 2>&1 || true
  tm start-server \; set -g status off \; \
    new-session -d -s bench -x 80 -y 25 \
    "env WINEDEBUG=-all '$wine' '$program'; echo \$? > '$work/rc'; exec sleep 600"
  local prompts=("(mH)?" "wire" "form") start i
  for i in 0 1 2; do
    wait_for "${prompts[$i]}"
    tm send-keys -t bench -l "${answers[$i]}"
    sleep 0.2  # the answer is echoed before its Enter
    [ "$i" = 2 ] && start=$(now)
    tm send-keys -t bench Enter
  done
  until [ -e "$work/rc" ]; do sleep 0.005; done
  echo $(($(now) - start))
}

redirected_ns() {  # ANSWERS...
  local start
  start=$(now)
  printf '%s\r\n' "$@" | WINEDEBUG=-all "$wine" "$program" >/dev/null 2>&1
  echo $(($(now) - start))
}

best() { sort -n | head -1; }

runs=${ZEPRA_BENCH_RUNS:-3}
typed=$(for _ in $(seq "$runs"); do typed_ns; done | best)
redirected=$(for _ in $(seq "$runs"); do redirected_ns "${answers[@]}"; done | best)
typical=$(for _ in $(seq "$runs"); do redirected_ns 1 0.5 20; done | best)
awk -v t="$typed" -v r="$redirected" -v s="$typical" -v a="${answers[*]}" 'BEGIN {
  printf "answers %s: console %.3f s, redirected %.3f s, ratio %.2f (goal <= 1.5); the typical run redirected %.3f s\n",
         a, t / 1e9, r / 1e9, t / r, s / 1e9 }'

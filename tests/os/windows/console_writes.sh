#!/usr/bin/env bash
# How often the program calls the Windows console's output, counted under
# Wine as the requests its console host receives (WINEDEBUG=trace+console:
# a row write, WriteConsoleOutputW, is write_output; a cursor move or shape,
# SetConsoleCursorPosition or SetConsoleCursorInfo, is set_output_info; text
# and the bell, WriteConsoleW, is write_console). The typical run typed key
# by key in an 80x25 console (a tmux pane) sends its screen clear at once,
# its echo and cursor at each key wait and the rest at the end, whatever it
# prints in between: 25 requests, and WRITE_LIMIT allows one frame more (a
# row write and a cursor move) for a machine slow enough to end a frame
# within the report. A long search sends its dots a frame at a time:
# they appear while it runs.
# Arguments: Wine's loader and zepra.exe. Exit codes: 0 passed, 1 failed,
# 77 skipped (no tmux).
set -u
wine=${1:?usage: $0 WINE PROGRAM.exe}
program=${2:?usage: $0 WINE PROGRAM.exe}
WRITE_LIMIT=27

command -v tmux >/dev/null 2>&1 || { echo "SKIP: tmux is not installed"; exit 77; }
work=$(mktemp -d "${TMPDIR:-/tmp}/zepra-console-writes.XXXXXX")
socket=zepra-writes-$$
tm() { tmux -u -L "$socket" -f /dev/null "$@"; }
trap 'tm kill-server >/dev/null 2>&1; rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}

# pane COMMAND: runs COMMAND with sh in a fresh 80x25 pane; its exit code
# lands in $work/rc.
pane() {
  tm kill-server >/dev/null 2>&1
  rm -f "$work/rc"
  printf '%s\n' "$1" > "$work/command.sh"
  tm start-server \; set -g status off \; new-session -d -s w -x 80 -y 25 \
    "sh '$work/command.sh'; echo \$? > '$work/rc'; exec sleep 600" || fail "tmux did not start"
}
wait_text() {  # TEXT
  local i=0
  until tm capture-pane -p -t w | tr -d '\n' | grep -qF -- "$1"; do
    i=$((i + 1))
    [ "$i" -le 3000 ] || fail "\"$1\" did not appear; the pane shows:
$(tm capture-pane -p -t w)"
    sleep 0.02
  done
}
wait_end() {
  local i=0
  until [ -e "$work/rc" ]; do
    i=$((i + 1))
    [ "$i" -le 3000 ] || fail "the program did not end; the pane shows:
$(tm capture-pane -p -t w)"
    sleep 0.02
  done
}

pane "WINEDEBUG=trace+console '$wine' '$program' 2> '$work/trace'"
wait_text "(mH)?"
for answer in 1 0.5 20; do
  for key in $(printf '%s' "$answer" | sed 's/./& /g') Enter; do
    if [ "$key" = Enter ]; then tm send-keys -t w Enter; else tm send-keys -t w -l "$key"; fi
    sleep 0.1
  done
done
wait_end
[ "$(cat "$work/rc")" = 0 ] || fail "exit code $(cat "$work/rc")"
wait_text "Coil DC resistance.......... 1.706919 Ohms"
tm capture-pane -p -t w | grep -q "Hit any key" && fail "a key request after a run started from a shell"
requests=$(grep -cE ':trace:console:(write_output|set_output_info|write_console) ' "$work/trace")
[ "$requests" -gt 0 ] || fail "no console requests in Wine's trace (does this Wine trace them?)"
echo "console output requests of the typical typed run: $requests"
[ "$requests" -le "$WRITE_LIMIT" ] || fail "$requests console output requests, more than $WRITE_LIMIT:
$(grep -E ':trace:console:(write_output|set_output_info|write_console) ' "$work/trace" | cut -c1-100)"

# 16.7 M layer counts: seconds of dots, which keep arriving.
pane "printf '1.5E11\r\n2.54E7\r\n1\r\n' | WINEDEBUG=-all '$wine' '$program'"
wait_text "$(printf '%80s' '' | tr ' ' .)"
# The console redraws its screen in place, so the count of dots shown goes
# round with the last row's length: two looks may find the same count by
# chance, ten looks in half a second do not.
dots() { tm capture-pane -p -t w -S -1000 | tr -cd . | wc -c; }
first=$(dots)
moved=
for _ in 1 2 3 4 5 6 7 8 9 10; do
  sleep 0.05
  [ "$(dots)" -ne "$first" ] && { moved=yes; break; }
done
[ ! -e "$work/rc" ] || fail "the search ended too soon to be watched"
[ -n "$moved" ] || fail "no dots arrived in 0.5 s"
echo "PASS"

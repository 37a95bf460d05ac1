#!/bin/bash
# The break during a pause (Ctrl+S): it only ends the pause and the run goes
# on; a break once not paused breaks as usual. In a long search (Ctrl+C is
# SIGINT there) and at a prompt (SIGINT sent by kill).
. "$(dirname "$0")/lib.sh" "$1"

# Signals raced with the emulator's slower program in the other endings
# tests; the watch is the same code on every processor.
skip_when_emulated
LONG_SEARCH_WIRE=$(long_search_wire)

# The program as a job of an interactive shell, so that Ctrl+C (SIGINT to
# the terminal's foreground group) reaches the program alone; its pid in
# $WORK/pid, its exit code in $WORK/rc once it has ended.
start() {
  rm -f "$WORK/rc" "$WORK/go" "$WORK/pid"
  pane_start 80 25 "PS1='$ ' bash --norc --noprofile -i"
  sleep 0.3
  tm send-keys -t zepra -l "clear; sh -c 'echo \$\$ > \"$WORK/pid\"; exec \"$ZEPRA\"'; echo \$? > '$WORK/rc.part'; mv '$WORK/rc.part' '$WORK/rc'"
  tm send-keys -t zepra Enter
  pane_wait_text "Inductance"
}

type_answer() {
  tm send-keys -t zepra -l "$1"
  tm send-keys -t zepra Enter
}

# A search of some seconds of progress dots.
start_long_search() {
  start
  type_answer 0
  pane_wait_text "wire"
  type_answer "$LONG_SEARCH_WIRE"
  pane_wait_text "form"
  type_answer 20
  pane_wait_text "........"
}

# Ctrl+S, then the pane must stand still.
pause_and_check() {
  tm send-keys -t zepra C-s
  sleep 0.3
  pane_screen > "$WORK/paused"
  sleep 0.5
  pane_screen | diff -q - "$WORK/paused" > /dev/null || fail "$1: the pause did not hold"
}

expect_running_without_break() {
  sleep 0.5
  [ ! -e "$WORK/rc" ] || fail "$1: the program ended"
  ! screen_has '*Break*' || fail "$1: the break did more than end the pause"
}

# The search: Ctrl+C ends the pause, the dots go on and the report comes.
start_long_search
pause_and_check "search"
tm send-keys -t zepra C-c
expect_running_without_break "search"
# The dots go on: the pane changes (within seconds on a loaded machine).
i=0
while pane_screen | diff -q - "$WORK/paused" > /dev/null; do
  i=$((i + 1))
  [ "$i" -le 250 ] || fail "search: still paused after Ctrl+C"
  sleep 0.02
done
pane_wait_text "Actual inductance" 60
pane_wait_end
[ "$PANE_RC" = 0 ] || fail "search: exit code $PANE_RC"

# Once the pause has ended, the next Ctrl+C breaks.
start_long_search
pause_and_check "second break"
tm send-keys -t zepra C-c
expect_running_without_break "second break"
tm send-keys -t zepra C-c
pane_wait_text "Hit any key to return to system"
screen_has '*Break*' || fail "second break: no *Break*"
tm send-keys -t zepra -l 'q'
pane_wait_end
[ "$PANE_RC" = 0 ] || fail "second break: exit code $PANE_RC"

# At a prompt: SIGINT ends the pause; nothing typed is lost and the answer
# goes on.
start
tm send-keys -t zepra -l '12'
sleep 0.2
tm send-keys -t zepra C-s
sleep 0.2
kill -INT "$(cat "$WORK/pid")"
expect_running_without_break "prompt"
type_answer 3
pane_wait_text "wire"
[ "$(pane_screen | sed -n 5p)" = "Inductance in millihenries (mH)? 123" ] ||
  fail "prompt row: $(pane_screen | sed -n 5p)"
kill -INT "$(cat "$WORK/pid")"
pane_wait_text "Hit any key to return to system"
tm send-keys -t zepra -l 'q'
pane_wait_end
[ "$PANE_RC" = 0 ] || fail "prompt: exit code $PANE_RC"

echo "PASS"

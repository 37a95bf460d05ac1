#!/bin/bash
# The window resized and the program stopped and continued during the
# search and at a prompt, in a pane with an interactive shell: after each,
# the final screen and cursor are the undisturbed run's, the shell's prompt
# right below the report.
#
# The search (0 mH, long_search_wire, 20 mm) takes a few seconds; to be sure to
# act during it whatever the machine's speed, every write the program
# makes from the last answer on is held up by strace too (attached then,
# and detached once the resize or the stop is done); the checks make sure
# that the report was not yet shown at that moment.
. "$(dirname "$0")/lib.sh" "$1"
# LeakSanitizer cannot work in a process that strace traces.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

skip_when_emulated
LONG_SEARCH_WIRE=$(long_search_wire)

shell() {
  tm send-keys -t zepra -l "$1"
  tm send-keys -t zepra Enter
}
answer() {
  shell "$1"
  sleep 0.15
}
resize() {
  tm resize-window -t zepra -x "$1" -y "$2"
  sleep 0.3
}
pid() { cat "$WORK/pid"; }

# Starts the program from the shell of a fresh 80 x 25 pane and gives the
# first two answers.
start_run() {
  rm -f "$WORK/go" "$WORK/pid"
  pane_start 80 25 "PS1='$ ' bash --norc --noprofile -i"
  sleep 0.3
  shell "clear; sh -c 'echo \$\$ > \"$WORK/pid\"; exec \"$ZEPRA\"'"
  pane_wait_text "(mH)?"
  answer 0
  pane_wait_text "wire in mm?"
  answer "$LONG_SEARCH_WIRE"
  pane_wait_text "form in mm?"
}

# Holds up each write of the program by a second from now on.
STRACE=
slow_writes() {
  strace -q -o /dev/null -e trace=write -e inject=write:delay_exit=1000000 -p "$(pid)" &
  STRACE=$!
  local i=0
  until grep -Eq '^TracerPid:[[:space:]]+[1-9]' "/proc/$(pid)/status" 2> /dev/null; do
    i=$((i + 1))
    [ "$i" -le 250 ] || fail "strace did not attach"
    sleep 0.02
  done
}
normal_writes() {
  kill "$STRACE"
  wait "$STRACE" 2> /dev/null
  STRACE=
}

# The last answer, then the search is under way.
search() {
  slow_writes
  answer 20
  pane_wait_text "........"
}
expect_in_search() {
  ! pane_screen | grep -q "Overall" || fail "the search was over before $1"
}

# Waits for the run's end: the shell's prompt below the report.
end_run() {
  pane_wait_text "Coil DC resistance"
  local i=0
  until [ "$(pane_screen | grep -A1 "Coil DC resistance" | tail -1)" = '$' ]; do
    i=$((i + 1))
    [ "$i" -le 250 ] || fail "no prompt below the report: $(pane_screen)"
    sleep 0.02
  done
  sleep 0.2
}

# Once the program has stopped (by Ctrl+Z where its keys leave it to the
# terminal, during the search; by SIGTSTP at a prompt, where Ctrl+Z is a key
# of the editor): the window resized to each of the sizes "WxH" in $1, and
# the program continued.
stopped_then_fg() {
  pane_wait_text "Stopped"
  [ -z "$STRACE" ] || normal_writes
  for size in $1; do resize ${size/x/ }; done
  shell fg
}

expect_undisturbed() {
  expect_screen "$WORK/undisturbed"
  expect_cursor "$(cat "$WORK/undisturbed_cursor")"
}

start_run
answer 20
end_run
pane_screen > "$WORK/undisturbed"
pane_cursor > "$WORK/undisturbed_cursor"
[ "$(grep -A1 "Coil DC resistance" "$WORK/undisturbed" | tail -1)" = '$' ] ||
  fail "the undisturbed run: $(pane_screen)"

# At a prompt: stopped, the window resized meanwhile and back, continued.
start_run
tm send-keys -t zepra -l 2
sleep 0.2
kill -TSTP "$(pid)"
stopped_then_fg "60x15 80x25"
sleep 0.5
expect_cursor "30 6 1"
tm send-keys -t zepra BSpace
answer 20
end_run
expect_undisturbed

if ! command -v strace > /dev/null 2>&1; then
  echo "PASS (at the prompt; no strace for the search)"
  exit 0
fi

# A shrink and a grow during the search.
start_run
search
resize 60 15
resize 80 25
expect_in_search "the resizes"
normal_writes
end_run
expect_undisturbed

# A shrink during the search, the end in the smaller window and the grow
# after it: what the pane holds then is the shell's, but the report and
# the prompt below it are all there.
start_run
search
resize 60 15
expect_in_search "the shrink"
normal_writes
pane_wait_text "Coil DC resistance"
sleep 0.3
[ "$(pane_screen | grep -A1 "Coil DC resistance" | tail -1)" = '$' ] ||
  fail "in the smaller window the prompt is not below the report: $(pane_screen)"

# Ctrl+Z during the search, then fg.
start_run
search
tm send-keys -t zepra C-z
pane_wait_text "Stopped"
expect_in_search "the stop"
stopped_then_fg ""
end_run
expect_undisturbed
echo "PASS"

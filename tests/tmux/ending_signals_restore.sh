#!/bin/bash
# The other signals whose default ends the process (kill -USR1, -USR2,
# -ALRM, -VTALRM, -PROF at a prompt; SIGXCPU from a CPU time limit during
# a long search): the program dies by the signal with the terminal put back,
# its mode as found, auto-wrap on, the cursor visible and the scroll region
# the whole screen. SIGXFSZ (a redirected output past the file size limit)
# does not end it: the run goes as with a full disc.
. "$(dirname "$0")/lib.sh" "$1"
skip_when_emulated

# "wrap cursor-visible region-upper region-lower" as tmux sees them.
modes() { tm display -p -t zepra '#{wrap_flag} #{cursor_flag} #{scroll_region_upper} #{scroll_region_lower}'; }

# start COMMAND: a fresh pane that records the terminal mode, then runs
# COMMAND with the program's pid in $WORK/pid.
start() {
  rm -f "$WORK/go" "$WORK/rc" "$WORK/pid"
  pane_start 80 25 "stty -a > '$WORK/stty_before'; $1; code=\$?; stty -a > '$WORK/stty_after'; exit \$code"
}
program() { echo "sh -c 'echo \$\$ > \"$WORK/pid\"; exec \"$ZEPRA\"'"; }

# expect_restored NAME WANTED_RC
expect_restored() {
  pane_wait_end 30
  [ "$PANE_RC" = "$2" ] || fail "$1: exit code $PANE_RC, wanted $2"
  [ "$(modes)" = "1 1 0 24" ] || fail "after $1 the screen mode is $(modes)"
  diff "$WORK/stty_before" "$WORK/stty_after" || fail "the terminal mode changed after $1"
}

for signal in USR1 USR2 ALRM VTALRM PROF; do
  start "$(program)"
  pane_wait_text "Inductance"
  tm send-keys -t zepra -l '12'
  sleep 0.2
  [ "$(modes)" = "0 1 0 23" ] || fail "while typing: $(modes)"
  kill -"$signal" "$(cat "$WORK/pid")"
  expect_restored "SIG$signal" $((128 + $(kill -l "$signal")))
done

# A time limit counts processor time, as the long search's wire is chosen.
LONG_SEARCH_WIRE=$(long_search_wire)
start "(ulimit -S -t 1; $(program))"
pane_wait_text "(mH)?"
tm send-keys -t zepra -l 0
tm send-keys -t zepra Enter
pane_wait_text "wire in mm?"
tm send-keys -t zepra -l "$LONG_SEARCH_WIRE"
tm send-keys -t zepra Enter
pane_wait_text "form in mm?"
tm send-keys -t zepra -l 20
tm send-keys -t zepra Enter
expect_restored SIGXCPU $((128 + $(kill -l XCPU)))

# A file size limit of 0: every write of the output fails, as on /dev/full.
for output in full limited; do
  if [ "$output" = full ]; then
    start "'$ZEPRA' > /dev/full"
  else
    start "(ulimit -f 0; exec '$ZEPRA' > '$WORK/out')"
  fi
  sleep 0.3
  for answer in 1 0.5 20; do
    tm send-keys -t zepra -l "$answer"
    tm send-keys -t zepra Enter
    sleep 0.2
  done
  expect_restored "a $output output" 0
  pane_screen > "$WORK/screen_$output"
done
diff "$WORK/screen_full" "$WORK/screen_limited" || fail "the limited file's run differs from /dev/full's"
echo "PASS"

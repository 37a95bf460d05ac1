#!/bin/bash
# Ctrl+Z and kill -TSTP during a search when the program is the pane's own
# command, in an orphaned process group: the stop cannot happen, and the
# program takes the terminal again at once (the screen mode set up again,
# the screen drawn again); the run ends as an undisturbed one, the
# terminal mode as found.
. "$(dirname "$0")/lib.sh" "$1"

skip_when_emulated
LONG_SEARCH_WIRE=$(long_search_wire)

# "wrap region-upper region-lower" as tmux sees them.
modes() { tm display -p -t zepra '#{wrap_flag} #{scroll_region_upper} #{scroll_region_lower}'; }

# run [DISTURB]: the long search in a fresh pane, disturbed by DISTURB
# once the dots go.
run() {
  rm -f "$WORK/go" "$WORK/rc" "$WORK/pid"
  pane_start 80 25 "stty -a > '$WORK/stty_before'; sh -c 'echo \$\$ > \"$WORK/pid\"; exec \"$ZEPRA\"'; code=\$?; stty -a > '$WORK/stty_after'; exit \$code"
  pane_wait_text "(mH)?"
  local answer
  for answer in 0 "$LONG_SEARCH_WIRE" 20; do
    tm send-keys -t zepra -l "$answer"
    tm send-keys -t zepra Enter
    sleep 0.15
  done
  pane_wait_text "........"
  if [ -n "${1:-}" ]; then
    "$@"
    sleep 0.5
    ! screen_has "Overall" || fail "the search was over before the stop"
    [ "$(modes)" = "0 0 23" ] || fail "the terminal was not taken again after the stop: $(modes)"
  fi
  pane_wait_end 60
  [ "$PANE_RC" = 0 ] || fail "exit code $PANE_RC"
  diff "$WORK/stty_before" "$WORK/stty_after" || fail "the terminal mode changed"
}

run
pane_screen > "$WORK/undisturbed"
ctrl_z() { tm send-keys -t zepra C-z; }
kill_tstp() { kill -TSTP "$(cat "$WORK/pid")"; }
for disturb in ctrl_z kill_tstp; do
  run "$disturb"
  expect_screen "$WORK/undisturbed"
done
echo "PASS"

# The typical run typed by hand at 80 x 25, with corrections: Backspace,
# Esc, a cursor move with overwriting, Del and a line end by Enter. The
# screen must end exactly as for the answers 1, 0.5 and 20 given plainly.
. "$(dirname "$0")/lib.sh" "$1"

keys() { tm send-keys -t zepra "$@"; sleep 0.1; }

pane_start 80 25 "'$ZEPRA'"
pane_wait_text "(mH)?"
keys -l 12
keys BSpace BSpace
keys -l 99
keys Escape
sleep 0.3  # Esc alone is told apart from a key sequence by a short wait
keys -l 1
pane_wait_text "(mH)? 1"
keys Enter
pane_wait_text "in mm?"
keys -l 0.6
keys BSpace
keys -l 5x
keys Left DC
keys Enter
pane_wait_text "form in mm?"
keys -l 10
keys Home
keys -l 2
keys End Enter
pane_wait_end
[ "$PANE_RC" = 0 ] || fail "exit code $PANE_RC"
expect_typical_screen 25
echo "PASS"

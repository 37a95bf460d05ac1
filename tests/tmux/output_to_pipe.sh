# Standard output a pipe, keys typed on the terminal (zepra | cat, zepra |
# tee): the output held back is sent before every wait for a key, so that
# the reader of the pipe shows each question before it is answered.
. "$(dirname "$0")/lib.sh" "$1"

pane_start 80 25 "'$ZEPRA' | cat"
pane_wait_text "Inductance in millihenries (mH)?" 5
tm send-keys -t zepra -l 1
tm send-keys -t zepra Enter
pane_wait_text "Diameter of wire in mm?" 5
tm send-keys -t zepra -l 0.5
tm send-keys -t zepra Enter
pane_wait_text "Diameter of coil form in mm?" 5
tm send-keys -t zepra -l 20
tm send-keys -t zepra Enter
pane_wait_end
[ "$PANE_RC" = 0 ] || fail "exit code $PANE_RC"
pane_screen | grep -qF "Coil DC resistance.......... 1.706919 Ohms" || fail "no report: $(pane_screen)"
# The rows shown before the end stay: the pipe's reader writes on the same
# terminal, and the end erases nothing below the program's cursor.
for row in "Inductance in millihenries (mH)? 1" "Diameter of wire in mm? 0.5"; do
  pane_screen | grep -qxF "$row" || fail "the row \"$row\" is gone at the end: $(pane_screen)"
done
echo "PASS"

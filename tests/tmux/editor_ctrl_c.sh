# Ctrl+C inside an answer: the cursor first goes behind the last typed
# character, then the break report follows there: "*Break*" directly after
# the answer, then "Hit any key to return to system" on the next row. A key
# ends the program with exit code 0.
. "$(dirname "$0")/lib.sh" "$1"

keys() { tm send-keys -t zepra "$@"; sleep 0.15; }
prompt='Inductance in millihenries (mH)? '

pane_start 80 25 "'$ZEPRA'"
pane_wait_text "(mH)?"
keys -l 123
keys Home Right
keys C-c
pane_wait_text "Hit any key to return to system"
[ "$(pane_screen | sed -n 5p)" = "${prompt}123*Break*" ] ||
  fail "row 5 shows \"$(pane_screen | sed -n 5p)\""
[ "$(pane_screen | sed -n 6p)" = "Hit any key to return to system" ] ||
  fail "row 6 shows \"$(pane_screen | sed -n 6p)\""
sleep 0.3
keys -l x
pane_wait_end
[ "$PANE_RC" = 0 ] || fail "exit code $PANE_RC"
echo "PASS"

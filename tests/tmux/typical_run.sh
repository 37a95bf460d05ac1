# The typical run at 80 x 25: the rows of the run, cell for cell, and the
# cursor visible at column 1 of row 21 when the program has ended.
. "$(dirname "$0")/lib.sh" "$1"

pane_start 80 25 "printf '$TYPICAL_INPUT' | '$ZEPRA'"
pane_wait_end
[ "$PANE_RC" = 0 ] || fail "exit code $PANE_RC"
{ typical_rows; blank_rows 5; } > "$WORK/expected"
expect_screen "$WORK/expected"
expect_cursor "0 20 1"
echo "PASS"

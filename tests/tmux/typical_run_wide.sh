# The typical run on a 132 x 43 screen: the same rows as at 80 x 25, the
# rest of the screen blank, the cursor at column 1 of row 21.
. "$(dirname "$0")/lib.sh" "$1"

pane_start 132 43 "printf '$TYPICAL_INPUT' | '$ZEPRA'"
pane_wait_end
[ "$PANE_RC" = 0 ] || fail "exit code $PANE_RC"
{ typical_rows; blank_rows 23; } > "$WORK/expected"
expect_screen "$WORK/expected"
expect_cursor "0 20 1"
echo "PASS"

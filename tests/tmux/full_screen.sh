# A run started over a screen full of text, the last row included, leaves
# none of it: the screen shows the typical run and nothing else.
. "$(dirname "$0")/lib.sh" "$1"

fill='i=1; while [ $i -le 24 ]; do printf "OLD%02d %s\n" $i "########################################################################"; i=$((i + 1)); done; printf "OLD25 last row"'
pane_start 80 25 "$fill; printf '$TYPICAL_INPUT' | '$ZEPRA'"
pane_wait_end
[ "$PANE_RC" = 0 ] || fail "exit code $PANE_RC"
if pane_screen | grep -q 'OLD\|#'; then
  pane_screen
  fail "old text is still on the screen"
fi
{ typical_rows; blank_rows 5; } > "$WORK/expected"
expect_screen "$WORK/expected"
expect_cursor "0 20 1"
echo "PASS"

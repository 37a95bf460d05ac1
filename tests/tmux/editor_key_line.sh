# Ctrl+T at a prompt shows the function key numbers on the bottom row, a
# field of 8 columns each ("1" in column 1, "10" in columns 73-74); a second
# Ctrl+T blanks the row. The answer and the cursor stay as they were.
. "$(dirname "$0")/lib.sh" "$1"

keys() { tm send-keys -t zepra "$@"; sleep 0.15; }
prompt='Inductance in millihenries (mH)? '

pane_start 80 25 "'$ZEPRA'"
pane_wait_text "(mH)?"
keys -l 12
keys Left
keys C-t
shown=$(pane_screen | sed -n 25p)
wanted='1       2       3       4       5       6       7       8       9       10'
[ "$shown" = "$wanted" ] || fail "row 25 shows \"$shown\""
[ "$(pane_screen | sed -n 5p)" = "${prompt}12" ] || fail "the answer changed"
expect_cursor "34 4 1"
keys C-t
[ -z "$(pane_screen | sed -n 25p)" ] || fail "row 25 still shows \"$(pane_screen | sed -n 25p)\""
[ "$(pane_screen | sed -n 5p)" = "${prompt}12" ] || fail "the answer changed"
expect_cursor "34 4 1"
echo "PASS"

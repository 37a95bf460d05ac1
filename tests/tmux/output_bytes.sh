# What the typical run costs on the terminal: every byte written to the
# pane, against the characters the screen shows at the end (its rows
# without trailing blanks). The run draws each row once, so the bytes stay
# within 1.5 times the visible characters plus a fixed part for setting up
# the screen, showing the cursor at the three prompts and restoring the
# terminal at the end.
. "$(dirname "$0")/lib.sh" "$1"

FIXED_BYTES=200

pane_start 80 25 "printf '$TYPICAL_INPUT' | '$ZEPRA'" pipe
pane_wait_end
[ "$PANE_RC" = 0 ] || fail "exit code $PANE_RC"
tm pipe-pane -t zepra  # closes the copy, so the file is complete
sleep 0.2
sent=$(wc -c < "$WORK/bytes")
visible=$(pane_screen | tr -d '\n' | wc -c)
limit=$(( visible * 3 / 2 + FIXED_BYTES ))
echo "bytes sent: $sent, visible characters: $visible, limit: $limit"
[ "$sent" -le "$limit" ] || fail "$sent bytes sent for $visible visible characters"
echo "PASS"

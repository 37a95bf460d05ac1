# Standard output redirected, keys typed on the terminal: the answers are
# shown on the screen only, each followed by a line end there, so the
# screen holds the three answers on rows 1 to 3; the file receives each
# prompt with its answer once and a line end, and no echo of the typing.
. "$(dirname "$0")/lib.sh" "$1"

keys() { tm send-keys -t zepra "$@"; sleep 0.3; }

pane_start 80 25 "'$ZEPRA' > '$WORK/out'"
sleep 0.5
keys -l 12
keys BSpace
keys Enter
keys -l 0.5
keys Enter
keys -l 20
keys Enter
pane_wait_end
[ "$PANE_RC" = 0 ] || fail "exit code $PANE_RC"
{ echo 1; echo 0.5; echo 20; blank_rows 22; } > "$WORK/expected"
expect_screen "$WORK/expected"
grep -a -q "Inductance in millihenries (mH)? 1"$'\r'"\$" "$WORK/out" || fail "the first answer is not in the file once"
grep -a -q "Diameter of wire in mm? 0.5"$'\r'"\$" "$WORK/out" || fail "the second answer is not in the file"
echo "PASS"

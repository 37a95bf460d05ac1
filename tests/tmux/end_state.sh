# The terminal after a typed run is as the user keeps it: the program draws
# light grey on black and sets its cursor shapes, and at the end the
# terminal's own colours come back, the rest of the screen from the row
# below the report is erased in them (so the shell's lines written there
# show no black box on a light theme), and the cursor's shape and blinking
# are the terminal's default again. tmux cannot report colours of blank
# cells or the cursor's shape, so the bytes written to the pane are read.
. "$(dirname "$0")/lib.sh" "$1"

pane_start 80 25 "'$ZEPRA'; echo AFTER" pipe
for text in 1 0.5 20; do
  pane_wait_text "?"
  tm send-keys -t zepra -l "$text"
  tm send-keys -t zepra Enter
  sleep 0.2
done
pane_wait_end
[ "$PANE_RC" = 0 ] || fail "exit code $PANE_RC"
tm pipe-pane -t zepra  # closes the copy, so the file is complete
sleep 0.2
{ typical_rows; echo AFTER; blank_rows 4; } > "$WORK/expected"
expect_screen "$WORK/expected"

ESC=$'\e'
bytes=$(cat "$WORK/bytes")
# The colours: grey on black while running; the last colour sequence is the
# terminal's own, and right after it comes the erase to the end of the screen.
[[ $bytes == *"${ESC}[0;37;40m"* ]] || fail "the run never drew grey on black"
last_sgr=$(grep -ao "${ESC}\[[0-9;]*m" "$WORK/bytes" | tail -1)
[ "$last_sgr" = "${ESC}[0m" ] || fail "the last colours sent: $(printf '%s' "$last_sgr" | cat -v)"
after=${bytes##*"${ESC}[0m"}
[[ $after == "${ESC}[J"* ]] || fail "no erase after the colours: $(printf '%s' "$after" | cat -v)"
# The erase starts at column 1 of the row below the report (row 21): the
# move just before the colours.
before=${bytes%"${ESC}[0m"*}
[[ $before == *"${ESC}[21H" ]] || fail "the end is not at row 21: $(printf '%s' "${before: -20}" | cat -v)"
# The cursor shapes: the prompts set one, the last one sent is the default.
grep -aq "${ESC}\[[1-6] q" "$WORK/bytes" || fail "the prompts set no cursor shape"
last_shape=$(grep -ao "${ESC}\[[0-9] q" "$WORK/bytes" | tail -1)
[ "$last_shape" = "${ESC}[0 q" ] ||
  fail "the last cursor shape sent: $(printf '%s' "$last_shape" | cat -v)"
echo "PASS"

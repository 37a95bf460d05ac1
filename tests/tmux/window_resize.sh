# The window resized at the prompts of a typed run: seven refused answers
# at the first prompt scroll the text window, then the run goes on to its
# report and the shell's next line. The program draws its own screen again
# after each resize, so a run that ends at its start-up size (80 x 25) or
# larger shows exactly what an undisturbed run shows; one that ends in a
# smaller window shows the rows around the cursor, and the shell's line
# comes right below the report there too.
. "$(dirname "$0")/lib.sh" "$1"

answer() {
  tm send-keys -t zepra -l "$1"
  tm send-keys -t zepra Enter
  sleep 0.15
}
resize() {
  tm resize-window -t zepra -x "$1" -y "$2"
  sleep 0.3
}

# typed_run AT_FIRST AT_THIRD: the run with the resizes AT_FIRST ("W H"
# pairs) made at the first prompt and AT_THIRD at the third one; the pane
# is left at the end, its rows in $WORK/screen and the cursor in $WORK/cursor.
typed_run() {
  local size
  rm -f "$WORK/rc" "$WORK/go"
  pane_start 80 25 "'$ZEPRA'; echo EXIT=\$?"
  pane_wait_text "(mH)?"
  for size in $1; do resize ${size/x/ }; done
  for _ in 1 2 3 4 5 6 7; do answer abc; done
  answer 1
  pane_wait_text "wire in mm?"
  answer 0.5
  pane_wait_text "form in mm?"
  for size in $2; do resize ${size/x/ }; done
  answer 20
  pane_wait_end
  [ "$PANE_RC" = 0 ] || fail "exit code $PANE_RC"
  pane_screen > "$WORK/screen"
  pane_cursor > "$WORK/cursor"
}

# The undisturbed run: the window has scrolled; the report's last row is
# row 23, the shell's line right below it.
typed_run "" ""
cp "$WORK/screen" "$WORK/undisturbed"
cp "$WORK/cursor" "$WORK/undisturbed_cursor"
[ "$(sed -n 23p "$WORK/undisturbed")" = "Coil DC resistance.......... 1.706919 Ohms" ] &&
  [ "$(sed -n 24p "$WORK/undisturbed")" = "EXIT=0" ] ||
  fail "the undisturbed run: $(cat "$WORK/undisturbed")"

# check_case AT_FIRST AT_THIRD EXTRA_ROWS: the run ends with the pane
# EXTRA_ROWS taller than 25 and shows the undisturbed run's screen.
check_case() {
  typed_run "$1" "$2"
  { cat "$WORK/undisturbed"; blank_rows "$3"; } > "$WORK/expected"
  expect_screen "$WORK/expected"
  expect_cursor "$(cat "$WORK/undisturbed_cursor")"
}

check_case "60x15" "80x25" 0
check_case "60x15 100x30 70x20" "80x25" 0
check_case "60x15" "100x30" 5
check_case "" "40x10 80x25" 0

# Ending at 60 x 15: the view holds the cursor's row, where the shell's
# line goes, as its last row; the echo's line end then scrolls the pane.
typed_run "60x15" ""
{ sed -n '11,24p' "$WORK/undisturbed" | cut -c1-60 | sed 's/ *$//'; blank_rows 1; } > "$WORK/expected"
expect_screen "$WORK/expected"
expect_cursor "0 14 1"
echo "PASS"

# Answers longer than the rest of the row wrap onto the next rows and
# scroll the text window at its bottom, leaving the last row alone. An
# 80 x 8 pane: the window is rows 1 to 7. Moving left from column 1 goes to
# the last column of the row above.
. "$(dirname "$0")/lib.sh" "$1"

keys() { tm send-keys -t zepra "$@"; sleep 0.1; }
zeros() { printf '%*s' "$1" '' | tr ' ' 0; }

pane_start 80 8 "'$ZEPRA'"
pane_wait_text "(mH)?"
# 100 characters from column 34 of row 5: 47 on row 5, 53 on row 6.
keys -l "$(zeros 99)1"
keys Enter
pane_wait_text "wire in mm?"
# 63 characters from column 25 of row 7, the window's last row: 56 fill it,
# the window scrolls by one row and 7 go to the new row 7.
keys -l "0.5$(zeros 60)"
{
  echo "$BANNER_TITLE"
  echo "$BANNER_AUTHOR"
  echo "$BANNER_BORDER"
  echo "Inductance in millihenries (mH)? $(zeros 47)"
  echo "$(zeros 52)1"
  echo "Diameter of wire in mm? 0.5$(zeros 53)"
  zeros 7; echo
  echo
} > "$WORK/expected"
expect_screen "$WORK/expected"
expect_cursor "7 6 1"
keys Left Left Left Left Left Left Left
expect_cursor "0 6 1"
keys Left
expect_cursor "79 5 1"
keys Enter
pane_wait_text "form in mm?"
keys -l 20
keys Enter
pane_wait_end
[ "$PANE_RC" = 0 ] || fail "exit code $PANE_RC"
pane_screen | grep -q "Coil DC resistance.......... 1.706919 Ohms" ||
  fail "the report of the answers 1, 0.5 and 20 is missing"
echo "PASS"

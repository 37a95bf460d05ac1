# The typical run on a terminal one row high. The screen counts two rows,
# its text window row 1, so each line end clears the one row the terminal
# has. At the end the report's last row stays in view with the cursor at
# its start, where the next program's output begins: the clearing that the
# report's own line end asks for is drawn only over new text, and the
# cursor is placed without counting on the scroll region's home (a
# one-row region is ignored and the cursor stays put).
. "$(dirname "$0")/lib.sh" "$1"

run_typical 80 1
echo "Coil DC resistance.......... 1.706919 Ohms" > "$WORK/expected"
expect_screen "$WORK/expected"
expect_cursor "0 0 1"
echo "PASS"

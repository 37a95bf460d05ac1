# The Russian edition on a UTF-8 terminal: its code page 866 bytes show as
# the Cyrillic letters, one cell each, and the run has the layout of its
# edition (five banner rows, eight report rows, the cursor on row 20).
. "$(dirname "$0")/lib.sh" "$1"

run_russian C.UTF-8
{ russian_rows; blank_rows 6; } > "$WORK/expected"
expect_screen "$WORK/expected"
expect_cursor "0 19 1"
echo "PASS"

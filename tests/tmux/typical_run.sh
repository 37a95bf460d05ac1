# The typical run at 80 x 25: the rows of the run, cell for cell, grey on
# black, and the cursor visible at column 1 of row 21 when the program has
# ended.
. "$(dirname "$0")/lib.sh" "$1"

run_typical 80 25
expect_typical_screen 25
expect_grey_on_black
echo "PASS"

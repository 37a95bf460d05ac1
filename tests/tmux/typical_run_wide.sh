# The typical run on a 132 x 43 screen: the same rows as at 80 x 25, the
# rest of the screen blank, the cursor at column 1 of row 21.
. "$(dirname "$0")/lib.sh" "$1"

run_typical 132 43
expect_typical_screen 43
echo "PASS"

# The typical run on a 40 x 25 screen. Each 56-column banner line wraps
# after column 40 onto a second row. Label and number of a report row take
# 38 columns, so a unit longer than 2 characters no longer fits and starts
# the next row ("millihenries", "Ohms"), while "mm" after 22.41667 fills the
# row exactly and its line end moves down one row only. That makes 26 rows
# and the cursor row, 3 more than the 24 rows of the text window: the window
# has scrolled 3 times, and row 25 stays blank.
. "$(dirname "$0")/lib.sh" "$1"

run_typical 40 25
{
  # Rows 1 to 3 of the run (the first banner line and the start of the
  # second) have scrolled away.
  echo "${BANNER_TITLE:40}"
  echo "${BANNER_AUTHOR:0:40}"
  echo "${BANNER_AUTHOR:40}"
  echo "${BANNER_BORDER:0:40}"
  echo "${BANNER_BORDER:40}"
  # The prompts, the progress line and the report rows that fit.
  typical_rows | sed -n '5,18p'
  echo "Actual inductance .......... 1.002192"
  echo "millihenries"
  echo "Coil DC resistance.......... 1.706919"
  echo "Ohms"
  blank_rows 2
} > "$WORK/expected"
expect_screen "$WORK/expected"
expect_cursor "0 23 1"
echo "PASS"

#!/bin/bash
# Standard output redirected, keys typed on the terminal, the run broken
# with Ctrl+C in the middle of an answer: the screen keeps the answers as
# typed and the shell's next line comes below the last printed row, never
# over the answer.
. "$(dirname "$0")/lib.sh" "$1"

keys() { tm send-keys -t zepra "$@"; sleep 0.3; }

pane_start 80 25 "'$ZEPRA' > '$WORK/out'; echo SHELL-LINE"
sleep 0.5
keys -l 1
keys Enter
keys -l 0.5
keys C-c
pane_wait_end
{ echo 1; echo 0.5; echo SHELL-LINE; blank_rows 22; } > "$WORK/expected"
expect_screen "$WORK/expected"
expect_cursor "0 3 1"
grep -a -q "Diameter of wire in mm? \*Break\*\$" "$WORK/out" || fail "the break is not in the file"
echo "PASS"

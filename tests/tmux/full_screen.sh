# A run started over a screen full of text, the last row included, leaves
# none of it: the screen shows the typical run and nothing else.
. "$(dirname "$0")/lib.sh" "$1"

fill='i=1; while [ $i -le 24 ]; do printf "OLD%02d %s\n" $i "########################################################################"; i=$((i + 1)); done; printf "OLD25 last row"'
run_typical 80 25 "$fill"
if pane_screen | grep -q 'OLD\|#'; then
  pane_screen
  fail "old text is still on the screen"
fi
expect_typical_screen 25
echo "PASS"

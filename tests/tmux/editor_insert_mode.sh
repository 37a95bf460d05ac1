# Insert mode at the first prompt: on the answer 23 with the cursor at its
# end, Ins, Home and 1 give 13 (Home switches insert mode off); Home, Ins
# and 1 give 123. The cursor stands after the typed 1 each time; Esc
# empties the answer and the cursor goes back behind the prompt.
. "$(dirname "$0")/lib.sh" "$1"

keys() { tm send-keys -t zepra "$@"; sleep 0.1; }
prompt='Inductance in millihenries (mH)? '

# expect_row5 TEXT CURSOR_X: the prompt row and the cursor column.
expect_row5() {
  local shown wanted
  shown=$(pane_screen | sed -n 5p)
  wanted=$(printf '%s' "$prompt$1" | sed 's/ *$//')  # the pane trims trailing blanks
  [ "$shown" = "$wanted" ] || fail "row 5 shows \"$shown\", wanted \"$wanted\""
  expect_cursor "$2 4 1"
}

pane_start 80 25 "'$ZEPRA'"
pane_wait_text "(mH)?"
keys -l 23
keys IC Home
keys -l 1
expect_row5 13 34
keys Escape
sleep 0.3
expect_row5 "" 33
keys -l 23
keys Home IC
keys -l 1
expect_row5 123 34
# Ins again: overwrite mode.
keys IC
keys -l 9
expect_row5 193 35
echo "PASS"

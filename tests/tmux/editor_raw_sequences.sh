# Keys as other terminals send them, written raw into the pane (tmux would
# rewrite its own key names): Home as CSI H, SS3 H and the rxvt CSI 7~, End
# as CSI F and SS3 F, Ctrl+Left as CSI 1;5D, Del as CSI 3~, the Linux
# console's F1 (CSI [A, nothing) and Shift+Tab (CSI Z, the bell only).
. "$(dirname "$0")/lib.sh" "$1"

raw() { tm send-keys -t zepra -H "$@"; sleep 0.15; }
keys() { tm send-keys -t zepra "$@"; sleep 0.15; }
prompt='Inductance in millihenries (mH)? '

expect_answer() {
  local shown
  shown=$(pane_screen | sed -n 5p)
  [ "$shown" = "$prompt$1" ] || fail "row 5 shows \"$shown\", wanted \"$prompt$1\""
  expect_cursor "$2 4 1"
}

pane_start 80 25 "'$ZEPRA'"
pane_wait_text "(mH)?"
keys -l "ab cd"
raw 1b 5b 48            # CSI H: Home
keys -l x
expect_answer "xb cd" 34
raw 1b 4f 46            # SS3 F: End
keys -l y
expect_answer "xb cdy" 39
raw 1b 5b 31 3b 35 44   # CSI 1;5D: Ctrl+Left, to the start of "cdy"
expect_answer "xb cdy" 36
raw 1b 5b 33 7e         # CSI 3~: Del
expect_answer "xb dy" 36
raw 1b 4f 48            # SS3 H: Home
raw 1b 5b 5b 41         # CSI [A: F1 of the Linux console, nothing
[ "$(tm display -p -t zepra '#{window_bell_flag}')" = 0 ] || fail "a bell before Shift+Tab"
raw 1b 5b 5a            # CSI Z: Shift+Tab, the bell
[ "$(tm display -p -t zepra '#{window_bell_flag}')" = 1 ] || fail "no bell for Shift+Tab"
expect_answer "xb dy" 33
raw 1b 5b 46            # CSI F: End
raw 1b 5b 37 7e         # CSI 7~: Home of rxvt
keys -l 9
expect_answer "9b dy" 34
echo "PASS"

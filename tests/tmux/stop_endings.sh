#!/bin/bash
# The early endings on the terminal: each failure report with the key
# request below a blank row, the break at a prompt, the pause and printer
# keys; the wait for a key; the cursor at column 1 of the row below; the
# terminal mode as it was found.
. "$(dirname "$0")/lib.sh" "$1"

# Under an emulator the signals sent to the program race with its slower
# start and end (seen once: the pane vanished during a key request); the
# endings are the same code on every processor and are checked natively.
skip_when_emulated

# Runs the program in a fresh pane with the terminal mode saved before and
# after it; its pid is in $WORK/pid.
start_program() {
  rm -f "$WORK/rc" "$WORK/go" "$WORK/pid"
  pane_start 80 25 "stty -a > '$WORK/stty_before'; sh -c 'echo \$\$ > \"$WORK/pid\"; exec \"$ZEPRA\"'; rc=\$?; stty -a > '$WORK/stty_after'; exit \$rc"
  pane_wait_text "Inductance"
}

# answer TEXT: types TEXT and Enter once the prompt waits.
answer() {
  tm send-keys -t zepra -l "$1"
  tm send-keys -t zepra Enter
}

# Waits for the key request, checks that the program really waits, ends it
# with a key and checks the end: exit code 0, the cursor visible at column
# 1 of row ROW (counted from 0), the terminal mode as before.
expect_key_request_then_end() {
  local row=$1
  pane_wait_text "Hit any key to return to system"
  sleep 0.5
  [ ! -e "$WORK/rc" ] || fail "the program ended without waiting for a key"
  tm send-keys -t zepra -l 'q'
  pane_wait_end
  [ "$PANE_RC" = 0 ] || fail "exit code $PANE_RC"
  expect_cursor "0 $row 1"
  diff "$WORK/stty_before" "$WORK/stty_after" || fail "the terminal mode changed"
}

# The pane's rows 1 to N, the location of a failure report made general:
# four and four upper-case hexadecimal digits, whatever their values.
top_rows() {
  pane_screen | head -"$1" | sed -E 's/ at address [0-9A-F]{4}:[0-9A-F]{4}$/ at address XXXX:XXXX/'
}

# The row N of the pane, made general the same way.
row() { top_rows "$1" | tail -1; }

banner_and() {
  cat <<EOF2
$BANNER_BORDER
$BANNER_TITLE
$BANNER_AUTHOR
$BANNER_BORDER
EOF2
  cat
}

# Failures during the calculation and after the first answer.
check_failure() {
  local wire=$1 form=$2 rows=$3
  start_program
  answer 1
  pane_wait_text "wire"
  answer "$wire"
  pane_wait_text "form"
  answer "$form"
  { printf '%s\n' "$rows" | banner_and; } > "$WORK/expected_top"
  expect_key_request_then_end 12
  top_rows 12 > "$WORK/top"
  diff -u "$WORK/expected_top" "$WORK/top" || fail "failure screen for $wire, $form"
}

check_failure 0 20 "Inductance in millihenries (mH)? 1
Diameter of wire in mm? 0
Diameter of coil form in mm? 20

calculating.
Division by zero in line 590 of module ZEPRA    at address XXXX:XXXX

Hit any key to return to system"

check_failure 0 0 "Inductance in millihenries (mH)? 1
Diameter of wire in mm? 0
Diameter of coil form in mm? 0

calculating.
Overflow in line 2080 of module ZEPRA    at address XXXX:XXXX

Hit any key to return to system"

# 1E36 mH overflows at the conversion right after the first answer.
start_program
answer 1E36
pane_wait_text "Overflow"
{ printf '%s\n' "Inductance in millihenries (mH)? 1E36" "" \
  "Overflow in line 215 of module ZEPRA    at address XXXX:XXXX" "" \
  "Hit any key to return to system" | banner_and; } > "$WORK/expected_top"
expect_key_request_then_end 9
top_rows 9 > "$WORK/top"
diff -u "$WORK/expected_top" "$WORK/top" || fail "overflow at 215"

# SIGINT while an answer is typed: "*Break*" right after the typed text; a
# second SIGINT during the key request does nothing.
start_program
tm send-keys -t zepra -l '12'
sleep 0.2
kill -INT "$(cat "$WORK/pid")"
pane_wait_text "Hit any key"
kill -INT "$(cat "$WORK/pid")"
sleep 0.3
[ ! -e "$WORK/rc" ] || fail "SIGINT ended the key request"
{ printf '%s\n' "Inductance in millihenries (mH)? 12*Break*" \
  "Hit any key to return to system" | banner_and; } > "$WORK/expected_top"
top_rows 6 > "$WORK/top"
diff -u "$WORK/expected_top" "$WORK/top" || fail "break at the prompt"
expect_key_request_then_end 6

# Ctrl+C in an answer is the editor's: to the end of the answer, then the break.
start_program
tm send-keys -t zepra -l '12'
tm send-keys -t zepra Left Left C-c
pane_wait_text "*Break*"
row 5 > "$WORK/row"
[ "$(cat "$WORK/row")" = "Inductance in millihenries (mH)? 12*Break*" ] ||
  fail "Ctrl+C row: $(cat "$WORK/row")"
expect_key_request_then_end 6

# The pause key (Ctrl+S) holds the editor; the key that ends the pause
# (x) is dropped.
start_program
tm send-keys -t zepra -l '1'
tm send-keys -t zepra C-s
sleep 0.1
tm send-keys -t zepra -l 'x'
sleep 0.1
tm send-keys -t zepra -l '2'
tm send-keys -t zepra Enter
pane_wait_text "wire"
row 5 > "$WORK/row"
[ "$(cat "$WORK/row")" = "Inductance in millihenries (mH)? 12" ] ||
  fail "pause row: $(cat "$WORK/row")"
kill -INT "$(cat "$WORK/pid")"
expect_key_request_then_end 7

# The printer key (Ctrl+P) switches the echo on; the printer, /dev/lp0,
# is missing here, so the answer's echo fails at its step.
if [ ! -e /dev/lp0 ]; then
  start_program
  tm send-keys -t zepra C-p
  answer 1
  pane_wait_text "Device unavailable"
  row 6 > "$WORK/row"
  [ "$(cat "$WORK/row")" = "Device unavailable in line 210 of module ZEPRA    at address XXXX:XXXX" ] ||
    fail "printer row: $(cat "$WORK/row")"
  expect_key_request_then_end 8
fi

echo "PASS"

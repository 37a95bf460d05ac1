#!/bin/bash
# The cursor stays hidden while the program prints and while it waits at
# the key request, whatever ended the run: a break sent while an answer is
# typed, Ctrl+C typed in an answer, a failure of the calculation. It shows
# again, in the terminal's own shape, once the program has ended.
. "$(dirname "$0")/lib.sh" "$1"

skip_when_emulated

start_program() {
  rm -f "$WORK/rc" "$WORK/go" "$WORK/pid"
  pane_start 80 25 "sh -c 'echo \$\$ > \"$WORK/pid\"; exec \"$ZEPRA\"'" pipe
  pane_wait_text "Inductance"
}

# Checks the key request of the run started last, for the ending NAME.
expect_hidden_key_request() {
  local name=$1
  pane_wait_text "Hit any key to return to system"
  sleep 0.3
  [ "$(tm display -p -t zepra '#{cursor_flag}')" = 0 ] ||
    fail "$name: the cursor shows during the key request"
  # Nothing after the report shows the cursor before the end.
  local after
  after=$(LC_ALL=C sed -n 's/.*Hit any key to return to system//p' "$WORK/bytes")
  case $after in
    *$'\e[?25h'*) fail "$name: the cursor is shown after the key request's text" ;;
  esac
  tm send-keys -t zepra -l q
  pane_wait_end
  [ "$PANE_RC" = 0 ] || fail "$name: exit code $PANE_RC"
  [ "$(tm display -p -t zepra '#{cursor_flag}')" = 1 ] || fail "$name: the cursor is hidden after the end"
}

start_program
tm send-keys -t zepra -l 12
sleep 0.3
kill -INT "$(cat "$WORK/pid")"
expect_hidden_key_request "a break while typing"

start_program
tm send-keys -t zepra -l 12
tm send-keys -t zepra C-c
expect_hidden_key_request "Ctrl+C in an answer"

start_program
for answer in 1 0 20; do
  tm send-keys -t zepra -l "$answer"
  tm send-keys -t zepra Enter
  sleep 0.3
done
expect_hidden_key_request "a failure"
echo "PASS"

#!/bin/bash
# A resize, and a continue, while the key request of the common end waits
# (the cursor hidden): the screen is drawn again, and the end still puts
# the terminal's default cursor shape back (CSI 0 SP q): the last shape the
# program sends is the default one.
. "$(dirname "$0")/lib.sh" "$1"
skip_when_emulated

# The last DECSCUSR sequence among the pane's bytes, readable.
last_shape() { LC_ALL=C grep -ao $'\e\\[[0-9] q' "$WORK/bytes" | tail -1 | cat -v; }

for disturb in resize continue; do
  rm -f "$WORK/rc" "$WORK/go" "$WORK/pid"
  pane_start 80 25 "sh -c 'echo \$\$ > \"$WORK/pid\"; exec \"$ZEPRA\"'" pipe
  pane_wait_text "Inductance"
  tm send-keys -t zepra -l 12
  sleep 0.2
  [ "$(last_shape)" = '^[[3 q' ] || fail "no underline shape while typing: $(last_shape)"
  tm send-keys -t zepra C-c
  pane_wait_text "Hit any key to return to system"
  sleep 0.2
  if [ "$disturb" = resize ]; then
    tm resize-window -t zepra -x 60 -y 20
  else
    kill -CONT "$(cat "$WORK/pid")"
  fi
  sleep 0.4
  tm send-keys -t zepra -l q
  pane_wait_end
  [ "$PANE_RC" = 0 ] || fail "after a $disturb: exit code $PANE_RC"
  [ "$(last_shape)" = '^[[0 q' ] || fail "after a $disturb the last shape sent is $(last_shape)"
done
echo "PASS"

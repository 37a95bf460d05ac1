#!/bin/bash
# A paste larger than the terminal's input buffer, holding Ctrl+backslash,
# Ctrl+Z and shell commands, pasted into a long search that bash started:
# no byte of it becomes a signal (the program is neither killed nor
# stopped and ends with 0), and nothing of it reaches the shell. A paste
# whose end never comes ends once the terminal is quiet: the break works.
. "$(dirname "$0")/lib.sh" "$1"
skip_when_emulated
LONG_SEARCH_WIRE=$(long_search_wire)

shell() {
  tm send-keys -t zepra -l "$1"
  tm send-keys -t zepra Enter
}

pane_start 80 25 "PS1='$ ' bash --norc --noprofile -i"
sleep 0.3
shell "'$ZEPRA'; echo \"rc=\$?\" > '$WORK/ended'"
pane_wait_text "(mH)?"
shell 0
pane_wait_text "wire in mm?"
shell "$LONG_SEARCH_WIRE"
pane_wait_text "form in mm?"
shell 20
pane_wait_text "........"

# 100 lines of 50 bytes: a command, Ctrl+backslash and Ctrl+Z among them.
for i in $(seq 100); do
  printf 'touch %s/touched%03d \034\032 # pasted\n' "$WORK" "$i"
done | head -c 5000 > "$WORK/paste"
[ "$(stat -c %s "$WORK/paste")" -gt 4096 ] || fail "the paste is too short"
tm load-buffer -b signal_keys "$WORK/paste"
tm paste-buffer -p -d -b signal_keys -t zepra
! screen_has "Overall" || fail "the search was over before the paste"

i=0
until [ -e "$WORK/ended" ]; do
  i=$((i + 1))
  [ "$i" -le 1500 ] || fail "the program did not end; the pane shows:
$(pane_screen)"
  sleep 0.02
done
sleep 0.5
[ "$(cat "$WORK/ended")" = "rc=0" ] || fail "the program ended with $(cat "$WORK/ended")"
! screen_has "Stopped" || fail "the program was stopped: $(pane_screen)"
! ls "$WORK"/touched* > /dev/null 2>&1 || fail "the paste reached the shell: $(ls "$WORK")"

# A paste that starts and never ends (its end marker lost): once the
# terminal has been quiet for a moment, the break works again.
pane_start 80 25 "'$ZEPRA'"
pane_wait_text "(mH)?"
tm send-keys -t zepra -l $'\e[200~0'
tm send-keys -t zepra Enter
pane_wait_text "wire in mm?"
tm send-keys -t zepra -l "$LONG_SEARCH_WIRE"
tm send-keys -t zepra Enter
pane_wait_text "form in mm?"
tm send-keys -t zepra -l 20
tm send-keys -t zepra Enter
pane_wait_text "........"
sleep 0.7
tm send-keys -t zepra C-c
pane_wait_text "Hit any key to return to system" 4
screen_has "*Break*" || fail "no break after the unended paste: $(pane_screen)"
tm send-keys -t zepra x
pane_wait_end
echo "PASS"

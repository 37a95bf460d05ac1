#!/bin/bash
# kill -HUP while the terminal stays open (a user, a tool): the program dies
# by the signal with the terminal put back as for SIGTERM: the terminal mode
# as found, auto-wrap on, the cursor visible in its default shape, the scroll
# region the whole screen and bracketed paste off.
. "$(dirname "$0")/lib.sh" "$1"

pane_start 80 25 "stty -a > '$WORK/stty_before'; sh -c 'echo \$\$ > \"$WORK/pid\"; exec \"$ZEPRA\"'" pipe
pane_wait_text "Inductance"
tm send-keys -t zepra -l '12'
sleep 0.2

# "wrap cursor-visible region-upper region-lower" as tmux sees them.
modes() { tm display -p -t zepra '#{wrap_flag} #{cursor_flag} #{scroll_region_upper} #{scroll_region_lower}'; }
[ "$(modes)" = "0 1 0 23" ] || fail "while typing: $(modes)"
before=$(stat -c %s "$WORK/bytes")

kill -HUP "$(cat "$WORK/pid")"
pane_wait_end
[ "$PANE_RC" = 129 ] || fail "exit code $PANE_RC, wanted death by SIGHUP (129)"
[ "$(modes)" = "1 1 0 24" ] || fail "after SIGHUP the screen mode is $(modes)"

stty -a -F "$(tm display -p -t zepra '#{pane_tty}')" > "$WORK/stty_after"
diff "$WORK/stty_before" "$WORK/stty_after" || fail "the terminal mode changed after SIGHUP"

# tmux reports no cursor shape: the default shape must have been sent.
tail -c +"$((before + 1))" "$WORK/bytes" > "$WORK/after"
grep -qF $'\e[0 q' "$WORK/after" || fail "no default cursor shape after SIGHUP: $(cat -v "$WORK/after")"

# Bracketed paste off: a paste reaches the (echoing) terminal without its
# brackets.
tm set-buffer -b probe 'pasted' \; paste-buffer -p -b probe -t zepra
sleep 0.3
pane_screen | grep -qF 'pasted' || fail "the paste did not arrive: $(pane_screen)"
! pane_screen | grep -qF '200~' || fail "bracketed paste is still on: $(pane_screen)"

echo "PASS"

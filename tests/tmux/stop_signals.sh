#!/bin/bash
# Signals from outside while an answer is typed: SIGTERM, SIGQUIT and SIGHUP
# end the program with the terminal mode as it was found and the scroll
# region and the cursor put back (hangup_restore.sh checks SIGHUP's other
# modes); SIGTSTP, SIGTTIN and SIGTTOU stop it with the terminal restored,
# and `fg` continues it with the screen mode and bracketed paste set up
# again. Started in the background, it draws nothing until `fg`.
. "$(dirname "$0")/lib.sh" "$1"

# A pane with an interactive shell, so that jobs can be stopped and resumed.
start_shell() {
  rm -f "$WORK/go" "$WORK/pid" "$WORK/stty_after"
  pane_start 80 25 "PS1='$ ' bash --norc --noprofile -i" pipe
  sleep 0.3
  # The shell's own bracketed paste off: the pane's paste mode is then the
  # program's alone.
  shell "bind 'set enable-bracketed-paste off'"
}

# paste_mode: the bracketed paste mode the pane was last set to (h: on, l:
# off), from the bytes it was sent.
paste_mode() { grep -aoE $'\e\\[\\?2004[hl]' "$WORK/bytes" | tail -n 1 | tail -c 2; }

# shell COMMAND: runs COMMAND in the pane's shell.
shell() {
  tm send-keys -t zepra -l "$1"
  tm send-keys -t zepra Enter
}

start_program() {
  shell "stty -a > '$WORK/stty_before'; clear; sh -c 'echo \$\$ > \"$WORK/pid\"; exec \"$ZEPRA\"'"
  pane_wait_text "Inductance"
  tm send-keys -t zepra -l '12'
  sleep 0.2
}

# After the program has ended: the shell's terminal mode is the one found.
# The command is typed only once the program is gone: keys that come while
# it is still putting the terminal back may be flushed with its input (a
# loaded machine's SIGQUIT, with its core dump, took that long).
expect_mode_as_found() {
  local i=0
  while kill -0 "$(cat "$WORK/pid")" 2>/dev/null; do
    i=$((i + 1))
    [ "$i" -le 500 ] || fail "the program did not end after $1"
    sleep 0.02
  done
  shell "stty -a > '$WORK/stty_after.part'; mv '$WORK/stty_after.part' '$WORK/stty_after'"
  i=0
  while [ ! -e "$WORK/stty_after" ]; do
    i=$((i + 1))
    [ "$i" -le 500 ] || fail "the shell did not come back after $1"
    sleep 0.02
  done
  diff "$WORK/stty_before" "$WORK/stty_after" || fail "the terminal mode changed after $1"
}

# finish_run KEYS NAME: KEYS end the first answer, .5 and 20 answer the
# others; the run is the one of 123, .5 and 20, the terminal mode as found.
finish_run() {
  tm send-keys -t zepra -l "$1"
  tm send-keys -t zepra Enter
  pane_wait_text "wire"
  tm send-keys -t zepra -l '.5'
  tm send-keys -t zepra Enter
  pane_wait_text "form"
  tm send-keys -t zepra -l '20'
  tm send-keys -t zepra Enter
  pane_wait_text "Coil DC resistance"
  expect_mode_as_found "$2"
  pane_screen | grep -qF "Number of layers............ 45" || fail "$2: $(pane_screen)"
}

# region: "upper lower cursor_flag" as tmux sees them.
region() { tm display -p -t zepra '#{scroll_region_upper} #{scroll_region_lower} #{cursor_flag}'; }

# settled WANTED COMMAND: waits up to 5 s until COMMAND prints WANTED (the
# pane's state after a continue, which a loaded machine may draw late);
# whether it did.
settled() {
  local i=0
  until [ "$($2)" = "$1" ]; do
    i=$((i + 1))
    [ "$i" -le 250 ] || return 1
    sleep 0.02
  done
}

for signal in TERM QUIT; do
  start_shell
  start_program
  [ "$(region)" = "0 23 1" ] || fail "while typing: $(region)"
  kill -"$signal" "$(cat "$WORK/pid")"
  expect_mode_as_found "SIG$signal"
  [ "$(region)" = "0 24 1" ] || fail "after SIG$signal the screen mode is $(region)"
done

start_shell
start_program
kill -HUP "$(cat "$WORK/pid")"
expect_mode_as_found SIGHUP
[ "$(region)" = "0 24 1" ] || fail "after SIGHUP the screen mode is $(region)"

# Stop and continue: by Ctrl+Z's signal, and by the terminal's stops for a
# background job, sent here in the foreground.
for signal in TSTP TTIN TTOU; do
  start_shell
  start_program
  kill -"$signal" "$(cat "$WORK/pid")"
  pane_wait_text "Stopped"
  settled "0 24 1" region || fail "stopped by SIG$signal, the screen mode is $(region)"
  settled l paste_mode || fail "stopped by SIG$signal, bracketed paste is on"
  shell "stty -a > '$WORK/stty_stopped'"
  sleep 0.3
  diff "$WORK/stty_before" "$WORK/stty_stopped" || fail "the terminal mode while stopped by SIG$signal"
  shell fg
  settled "0 23 1" region || fail "continued after SIG$signal, the screen mode is $(region)"
  settled h paste_mode || fail "continued after SIG$signal, bracketed paste is off"
  settled "35 4 1" pane_cursor || expect_cursor "35 4 1"
  # The answer goes on where it stood: 123, then the other two answers.
  finish_run 3 "the run after SIG$signal and fg"
done

# Started in the background: the shell's screen stays as it is, in its
# modes, until `fg`; then the run is as always.
start_shell
# set -b: the shell tells of the stopped job at once.
shell "set -b; stty -a > '$WORK/stty_before'; clear; echo the shell\'s row; '$ZEPRA' &"
pane_wait_text "Stopped"
sleep 0.3
screen_has "the shell's row" || fail "started in the background, it drew: $(pane_screen)"
! screen_has "Inductance" || fail "started in the background, it drew: $(pane_screen)"
[ "$(region)" = "0 24 1" ] || fail "started in the background, the screen mode is $(region)"
[ "$(tm display -p -t zepra '#{wrap_flag}')" = 1 ] || fail "started in the background, auto-wrap is off"
shell fg
pane_wait_text "Inductance"
finish_run 123 "the run started in the background"

echo "PASS"

#!/bin/bash
# SIGTERM, SIGHUP and SIGQUIT at every terminal call of the start-up, up to
# the first key wait (strace injects the signal as the Nth ioctl returns):
# whenever the program dies, the terminal mode is the one found before it
# started. The handlers and the restore record are in place before the
# mode is changed.
. "$(dirname "$0")/lib.sh" "$1"
# LeakSanitizer cannot work in a process that strace traces.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
skip_when_emulated
if ! command -v strace > /dev/null 2>&1; then
  echo "SKIP: no strace"
  exit 77
fi
if ! strace -qq -o /dev/null true 2> /dev/null; then
  echo "SKIP: strace cannot trace here"
  exit 77
fi

# The ioctls up to the first key wait, counted in an undisturbed start that
# a break and a key then end.
pane_start 80 25 "strace -qq -o '$WORK/trace' -e trace=ioctl,poll '$ZEPRA'"
pane_wait_text "(mH)?"
sleep 0.2
tm send-keys -t zepra C-c
pane_wait_text "Hit any key"
tm send-keys -t zepra x
pane_wait_end
count=$(awk '/^poll\(.*, -1\)/ { exit } /^ioctl\(/ { n++ } END { print n + 0 }' "$WORK/trace")
[ "$count" -ge 3 ] || fail "only $count ioctls before the first key wait: $(cat "$WORK/trace")"

cat > "$WORK/starts.sh" <<EOF_STARTS
ulimit -c 0
for signal in TERM HUP QUIT; do
  n=1
  while [ "\$n" -le $count ]; do
    stty -a > '$WORK/before'
    strace -qq -o /dev/null -e trace=ioctl -e inject=ioctl:signal=SIG\$signal:when=\$n '$ZEPRA'
    code=\$?
    stty -a > '$WORK/after'
    cmp -s '$WORK/before' '$WORK/after' || echo "SIG\$signal at ioctl \$n (exit \$code): the mode changed" >> '$WORK/changed'
    n=\$((n + 1))
  done
done
EOF_STARTS
rm -f "$WORK/go" "$WORK/rc"
pane_start 80 25 "sh '$WORK/starts.sh'"
pane_wait_end 120
[ ! -e "$WORK/changed" ] || fail "$(cat "$WORK/changed")"
echo "PASS ($count ioctls, 3 signals)"

# How often the program writes to the terminal. The typical run typed key by
# key makes one write() per key wait (the echo and the cursor) and one at
# the end, whatever it prints in between: at most 12 in all, the two that
# switch bracketed paste on and off included. A long search writes its dots
# a frame at a time: they appear while it runs, and a break still stops it.
. "$(dirname "$0")/lib.sh" "$1"
# LeakSanitizer cannot work in a process that strace traces.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

if [ -n "${ZEPRA_EMULATED:-}" ]; then
  echo "SKIP: the writes of an emulated program are the emulator's"
  exit 77
fi
if ! command -v strace > /dev/null 2>&1 || ! strace -qq -o /dev/null true 2> /dev/null; then
  echo "SKIP: strace cannot trace here"
  exit 77
fi

WRITE_LIMIT=12

# Only the writes to the terminal count (-P: a sanitizer's runtime writes to
# pipes of its own).
pane_start 80 25 "strace -f -qq -P \"\$(tty)\" -e trace=write -o '$WORK/trace' '$ZEPRA'"
pane_wait_text "(mH)?"
for answer in 1 0.5 20; do
  for key in $(printf '%s' "$answer" | sed 's/./& /g') Enter; do
    if [ "$key" = Enter ]; then tm send-keys -t zepra Enter; else tm send-keys -t zepra -l "$key"; fi
    sleep 0.1
  done
done
pane_wait_end
[ "$PANE_RC" = 0 ] || fail "exit code $PANE_RC"
{ typical_rows; blank_rows 5; } > "$WORK/expected"
expect_screen "$WORK/expected"
writes=$(grep -c 'write(' "$WORK/trace")
echo "write() calls of the typed typical run: $writes"
[ "$writes" -le "$WRITE_LIMIT" ] || fail "$writes write() calls, more than $WRITE_LIMIT:
$(cut -c1-80 "$WORK/trace")"

# 16.7 M layer counts: seconds of dots.
rm -f "$WORK/go" "$WORK/rc"
pane_start 80 25 "printf '1.5E11\r\n2.54E7\r\n1\r\n' | sh -c 'echo \$\$ > \"$WORK/pid\"; exec \"$ZEPRA\"'" pipe
pane_wait_text "$(printf '%80s' '' | tr ' ' .)"
first=$(wc -c < "$WORK/bytes")
sleep 0.3
second=$(wc -c < "$WORK/bytes")
[ ! -e "$WORK/rc" ] || fail "the search ended too soon to be watched"
[ "$second" -gt "$first" ] || fail "no dots arrived in 0.3 s: $first bytes, then $second"
kill -INT "$(cat "$WORK/pid")"
pane_wait_end
# The report may wrap at the row's end, right after the dots.
pane_screen | tr -d '\n' | grep -qF -- "*Break*" || fail "no *Break*: $(pane_screen)"
echo "PASS"

# What typing costs on the terminal: in steady state, a character typed at
# the end of an answer sends at most 2 bytes to the terminal (the glyph,
# one byte in ASCII; the cursor moves with it). Counted from the bytes
# written to the pane while 40 digits are typed one at a time.
. "$(dirname "$0")/lib.sh" "$1"

LIMIT_PER_CHARACTER=2
COUNT=40

pane_start 80 25 "'$ZEPRA'" pipe
pane_wait_text "(mH)?"
tm send-keys -t zepra -l 1
sleep 0.3
before=$(wc -c < "$WORK/bytes")
i=0
while [ "$i" -lt "$COUNT" ]; do
  tm send-keys -t zepra -l 0
  sleep 0.05
  i=$((i + 1))
done
pane_wait_text "(mH)? 1$(printf '%*s' "$COUNT" '' | tr ' ' 0)"
sleep 0.3
after=$(wc -c < "$WORK/bytes")
sent=$((after - before))
echo "bytes sent for $COUNT characters: $sent"
[ "$sent" -le $((COUNT * LIMIT_PER_CHARACTER)) ] ||
  fail "$sent bytes for $COUNT typed characters, more than $LIMIT_PER_CHARACTER each"
echo "PASS"

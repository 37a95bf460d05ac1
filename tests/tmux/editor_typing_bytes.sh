# What typing costs on the terminal: in steady state, a character typed at
# the end of an answer sends at most 2 bytes to the terminal (the glyph,
# one byte in ASCII; the cursor moves with it); in the middle of the
# answer a Left sends at most 3 (a back space), a character typed over
# another at most 3 (the glyph alone, the rest of the line stays), one
# inserted at most 4 (the row's rest moves right: CSI @ and the glyph) and
# a Backspace at most 8 (a back space, the row's rest moves left: CSI P).
# Counted from the bytes written to the pane while the keys go one at a
# time.
. "$(dirname "$0")/lib.sh" "$1"

LIMIT_PER_CHARACTER=2
LIMIT_PER_LEFT=3
LIMIT_PER_OVERWRITE=3
LIMIT_PER_INSERT=4
LIMIT_PER_BACKSPACE=8
COUNT=40
MIDDLE=20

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

# bytes_for LIMIT WHAT KEY...: sends each key, then checks the bytes sent.
bytes_for() {
  local limit=$1 what=$2
  shift 2
  local start count=$#
  start=$(wc -c < "$WORK/bytes")
  for key in "$@"; do
    tm send-keys -t zepra "$key"
    sleep 0.05
  done
  sleep 0.3
  local used=$(( $(wc -c < "$WORK/bytes") - start ))
  echo "bytes sent for $count $what: $used"
  [ "$used" -le $((count * limit)) ] || fail "$used bytes for $count $what, more than $limit each"
}
lefts=$(printf 'Left %.0s' $(seq "$MIDDLE"))
# shellcheck disable=SC2086
bytes_for "$LIMIT_PER_LEFT" "moves left" $lefts
# shellcheck disable=SC2086
bytes_for "$LIMIT_PER_OVERWRITE" "characters typed over others" $(printf '7 %.0s' $(seq 10))
pane_wait_text "(mH)? 1$(printf '%*s' $((COUNT - MIDDLE)) '' | tr ' ' 0)7777777777"
tm send-keys -t zepra IC  # insert mode: the cursor's shape changes once
sleep 0.3
# shellcheck disable=SC2086
# (five: the answer stays on its row)
bytes_for "$LIMIT_PER_INSERT" "characters inserted" $(printf '5 %.0s' $(seq 5))
pane_wait_text "(mH)? 1$(printf '%*s' $((COUNT - MIDDLE)) '' | tr ' ' 0)777777777755555$(printf '%*s' 10 '' | tr ' ' 0)"
# shellcheck disable=SC2086
bytes_for "$LIMIT_PER_BACKSPACE" "back spaces" $(printf 'BSpace %.0s' $(seq 5))
pane_wait_text "(mH)? 1$(printf '%*s' $((COUNT - MIDDLE)) '' | tr ' ' 0)7777777777$(printf '%*s' 10 '' | tr ' ' 0)"
echo "PASS"

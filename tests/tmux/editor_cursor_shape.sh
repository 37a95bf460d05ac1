# The cursor while an answer is typed: visible at the prompt in the
# overwrite shape (DECSCUSR 3, a blinking underline), in the insert shape
# after Ins (DECSCUSR 1, the block), and back to the underline after Home,
# which switches insert mode off.
. "$(dirname "$0")/lib.sh" "$1"

keys() { tm send-keys -t zepra "$@"; sleep 0.15; }
underline=$(printf '\033[3 q')
block=$(printf '\033[1 q')

# last_shape: the shape the bytes written so far set last.
last_shape() {
  grep -ao $'\033\\[[0-9] q' "$WORK/bytes" | tail -1 | tr -d '\033'
}

pane_start 80 25 "'$ZEPRA'" pipe
pane_wait_text "(mH)?"
sleep 0.2
[ "$(last_shape)" = "${underline#?}" ] || fail "shape at the prompt: \"$(last_shape)\""
expect_cursor "33 4 1"
keys IC
[ "$(last_shape)" = "${block#?}" ] || fail "shape after Ins: \"$(last_shape)\""
keys -l 1
[ "$(last_shape)" = "${block#?}" ] || fail "shape after typing: \"$(last_shape)\""
keys Home
[ "$(last_shape)" = "${underline#?}" ] || fail "shape after Home: \"$(last_shape)\""
expect_cursor "33 4 1"
echo "PASS"

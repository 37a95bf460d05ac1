#!/usr/bin/env bash
# Standard descriptors closed at start: the program keeps 0, 1 and 2
# occupied (on /dev/null) before it opens anything, so that none of its own
# descriptors (the self-pipe of its signals) becomes a standard stream. With
# standard input closed the run meets the end of its input at once, which
# ends it; it must end, with exit code 0, whatever else is closed.
. "$(dirname "$0")/process_common.bash"
# Each case: a name, and the redirections of the shell that starts the program.
while read -r name redirections; do
  "${detach[@]}" timeout 10 sh -c "exec ${ZEPRA_EMULATOR:-} '$program' $redirections" \
    < /dev/null > "$work/out" 2>&1
  code=$?
  if [ "$code" -ne 0 ]; then
    echo "FAIL $name: exit code $code (124: it did not end)"
    failed=1
  else
    echo "ok   $name"
  fi
done <<'CASES'
all_three_closed 0<&- 1>&- 2>&-
input_closed     0<&-
output_closed    1>&- 2>&-
CASES
# Only standard input closed: the output is that of an empty input.
"${detach[@]}" timeout 10 sh -c "exec ${ZEPRA_EMULATOR:-} '$program' 0<&-" > "$work/out" 2>/dev/null
if ! cmp -s "$work/out" "$cases/input_empty.out"; then
  echo "FAIL input_closed: the output is not that of an empty input"
  diff <(sed -n l "$cases/input_empty.out") <(sed -n l "$work/out") | head -10
  failed=1
fi
# Output and error closed while the program waits for its first answer on
# a pipe: descriptors 1 and 2 are /dev/null, not the program's own pipe.
if [ -d /proc/self/fd ]; then
  mkfifo "$work/fifo"
  "${detach[@]}" sh -c "echo \$\$ > '$work/pid'; exec ${ZEPRA_EMULATOR:-} '$program' 1>&- 2>&-" \
    < "$work/fifo" &
  runner=$!
  exec 3> "$work/fifo"
  sleep 0.3
  pid=$(cat "$work/pid")
  for fd in 1 2; do
    target=$(readlink "/proc/$pid/fd/$fd")
    if [ "$target" != /dev/null ]; then
      echo "FAIL output_closed: descriptor $fd is ${target:-closed}, not /dev/null"
      failed=1
    fi
  done
  exec 3>&-
  wait "$runner"
fi
exit $failed

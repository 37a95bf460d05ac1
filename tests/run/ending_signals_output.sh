#!/usr/bin/env bash
# A signal that ends the process (SIGTERM, SIGHUP, SIGQUIT) with standard
# input and output redirected: the program dies by the signal, and the
# output already holds everything produced before it, byte for byte the
# first bytes of an undisturbed run.
#   at a key wait: the program waits on a pipe for its third answer; the
#     output holds the banner, the two answered questions and the third;
#   in a long calculation (4.5 million layers, each a progress dot): the
#     output holds the dots produced up to the signal, also those that
#     were still held back in the program's buffer (whose whole blocks
#     alone were written before).
. "$(dirname "$0")/process_common.bash"
# A background job starts with SIGQUIT ignored, and an ignored signal stays
# ignored: it is put back to its default where env can do so.
signals="TERM HUP"
reset=()
if env --default-signal=QUIT true 2>/dev/null; then
  signals="$signals QUIT"
  reset=(env --default-signal=QUIT)
fi
block=65536  # the program's output buffer
long_answers='0.000001\r\n1e8\r\n1\r\n'

# start ANSWERS: the program on the FIFO $work/fifo, held open on
# descriptor 3 after ANSWERS; its pid in $pid once it runs.
start() {
  rm -f "$work/pid" "$work/fifo"
  mkfifo "$work/fifo"
  "${detach[@]}" "${reset[@]}" sh -c "echo \$\$ > '$work/pid'; exec ${ZEPRA_EMULATOR:-} '$program'" \
    < "$work/fifo" > "$work/out" 2>/dev/null &
  runner=$!
  exec 3> "$work/fifo"
  printf "$1" >&3
  local tries=0
  until [ -s "$work/pid" ] || [ "$tries" -ge 100 ]; do
    sleep 0.02
    tries=$((tries + 1))
  done
  pid=$(cat "$work/pid")
}

# finish SIGNAL: sends SIGNAL, waits for the end; its exit code in $code.
finish() {
  kill -"$1" "$pid" 2>/dev/null
  wait "$runner" 2>/dev/null
  code=$?
  exec 3>&-
}

# check NAME SIGNAL [partial]: the exit code tells death by SIGNAL, and the
# output is the first bytes of $work/expected (with partial: not whole
# blocks alone).
check() {
  local wanted=$((128 + $(kill -l "$2")))
  local size
  size=$(stat -c %s "$work/out")
  if [ "$code" -ne "$wanted" ]; then
    echo "FAIL $1, SIG$2: exit code $code, wanted $wanted"
    failed=1
  elif [ "$size" -eq 0 ] || ! cmp -s -n "$size" "$work/out" "$work/expected"; then
    echo "FAIL $1, SIG$2: the output is not the first $size bytes of an undisturbed run"
    cmp -n "$size" "$work/out" "$work/expected"
    failed=1
  elif [ -n "${3:-}" ] && [ $((size % block)) -eq 0 ]; then
    echo "FAIL $1, SIG$2: only whole blocks of the output were written ($size bytes)"
    failed=1
  else
    echo "ok   $1, SIG$2"
  fi
}

prompt='Diameter of coil form in mm? '
offset=$(grep -abo "$prompt" "$cases/typical_crlf.out" | cut -d: -f1)
head -c "$((offset + ${#prompt}))" "$cases/typical_crlf.out" > "$work/expected"
for signal in $signals; do
  start '1\r\n0.5\r\n'
  sleep 0.3
  finish "$signal"
  check "at a key wait" "$signal"
  cmp -s "$work/out" "$work/expected" || { echo "FAIL at a key wait: output cut short"; failed=1; }
done

printf "$long_answers" | ${ZEPRA_EMULATOR:-} "$program" > "$work/expected" 2>/dev/null
for signal in $signals; do
  # Again when the signal met the output just after a whole block was
  # written, which would tell nothing.
  for try in 1 2 3; do
    start "$long_answers"
    tries=0
    until [ "$(stat -c %s "$work/out")" -ge "$block" ] || [ "$tries" -ge 500 ]; do
      sleep 0.01
      tries=$((tries + 1))
    done
    finish "$signal"
    [ $(($(stat -c %s "$work/out") % block)) -ne 0 ] && break
    [ "$code" -eq 0 ] && echo "note: the run ended before SIG$signal"
  done
  check "in a long calculation" "$signal" partial
done
exit $failed

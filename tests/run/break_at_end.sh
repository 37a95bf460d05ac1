#!/usr/bin/env bash
# SIGINT (the break) arriving at any moment of a run's end, up to the
# process's exit: the exit code is 0 every time, never death by SIGINT.
# Each run waits on an empty pipe with its handlers installed; then SIGINT
# is sent without pause until the process is gone while the input ends, so
# that signals arrive through the whole end, the last steps included.
. "$(dirname "$0")/process_common.bash"
runs=${2:-100}
# Under an emulator the signals go to the emulator, which hands them on in
# its own time; the ending is the same code on every processor.
if [ -n "${ZEPRA_EMULATOR:-}" ]; then
  echo "SKIP: signal timing under an emulator"
  exit 0
fi
if ! env --default-signal=INT true 2>/dev/null || [ ! -r /proc/self/status ]; then
  echo "SKIP: needs env --default-signal and /proc"
  exit 0
fi
# Whether process $1 catches SIGINT (bit 1 of SigCgt).
catches_interrupt() {
  local mask
  mask=$(sed -n 's/^SigCgt:[[:space:]]*//p' "/proc/$1/status" 2>/dev/null) || return 1
  [ -n "$mask" ] && (( (16#$mask >> 1) & 1 ))
}
mkfifo "$work/fifo"
for ((run = 1; run <= runs; run++)); do
  # A background job starts with SIGINT ignored; env puts it back.
  env --default-signal=INT ${ZEPRA_EMULATOR:-} "$program" < "$work/fifo" > /dev/null 2>&1 &
  pid=$!
  exec 3> "$work/fifo"
  tries=0
  until catches_interrupt "$pid" || [ "$tries" -ge 500 ]; do
    sleep 0.01
    tries=$((tries + 1))
  done
  { while kill -INT "$pid" 2>/dev/null; do :; done; } 3>&- &
  sender=$!
  exec 3>&-
  wait "$pid" 2>/dev/null
  code=$?
  wait "$sender"
  if [ "$code" -ne 0 ]; then
    echo "FAIL run $run: exit code $code"
    failed=1
  fi
done
[ "$failed" -eq 0 ] && echo "ok   $runs runs ended with exit code 0 under SIGINT"
exit $failed

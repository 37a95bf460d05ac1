#!/usr/bin/env bash
# A signal that the shell set to be ignored before the start stays ignored:
# SIGHUP under nohup, SIGINT and SIGQUIT in a background job of a shell
# without job control. A signal the program takes in passing (SIGWINCH,
# SIGCONT) interrupts the read of the input, which goes on. The signal comes
# while the program waits for its second answer; the run goes on to its
# end, and the redirected output holds all of it.
. "$(dirname "$0")/process_common.bash"

# check SIGNAL TRAP NAME: the run with SIGNAL sent, after `trap TRAP`.
check() {
  rm -f "$work/pid"
  { printf '1\r\n'; sleep 0.5; printf '0.5\r\n20\r\n'; } |
    "${detach[@]}" sh -c "$2 echo \$\$ > '$work/pid'; exec ${ZEPRA_EMULATOR:-} '$program'" \
      > "$work/out" 2>/dev/null &
  runner=$!
  tries=0
  until [ -s "$work/pid" ] || [ "$tries" -ge 100 ]; do
    sleep 0.02
    tries=$((tries + 1))
  done
  sleep 0.2
  kill -"$1" "$(cat "$work/pid")" 2>/dev/null
  wait "$runner"
  code=$?
  if [ "$code" -ne 0 ]; then
    echo "FAIL $3: exit code $code"
    failed=1
  elif ! cmp -s "$work/out" "$cases/typical_crlf.out"; then
    echo "FAIL $3: output differs"
    diff <(sed -n l "$cases/typical_crlf.out") <(sed -n l "$work/out") | head -20
    failed=1
  else
    echo "ok   $3"
  fi
}

for signal in HUP INT QUIT; do
  check "$signal" "trap '' $signal;" "SIG$signal ignored at start"
done
for signal in WINCH CONT; do
  check "$signal" "" "SIG$signal during the read"
done
exit $failed

#!/usr/bin/env bash
# A signal that the shell set to be ignored before the start stays ignored:
# SIGHUP under nohup, SIGINT and SIGQUIT in a background job of a shell
# without job control. The signal comes while the program waits for its
# second answer; the run goes on to its end, and the redirected output holds
# all of it.
. "$(dirname "$0")/process_common.bash"
for signal in HUP INT QUIT; do
  rm -f "$work/pid"
  { printf '1\r\n'; sleep 0.5; printf '0.5\r\n20\r\n'; } |
    "${detach[@]}" sh -c "trap '' $signal; echo \$\$ > '$work/pid'; exec ${ZEPRA_EMULATOR:-} '$program'" \
      > "$work/out" 2>/dev/null &
  runner=$!
  tries=0
  until [ -s "$work/pid" ] || [ "$tries" -ge 100 ]; do
    sleep 0.02
    tries=$((tries + 1))
  done
  sleep 0.2
  kill -"$signal" "$(cat "$work/pid")" 2>/dev/null
  wait "$runner"
  code=$?
  if [ "$code" -ne 0 ]; then
    echo "FAIL SIG$signal ignored at start: exit code $code"
    failed=1
  elif ! cmp -s "$work/out" "$cases/typical_crlf.out"; then
    echo "FAIL SIG$signal ignored at start: output differs"
    diff <(sed -n l "$cases/typical_crlf.out") <(sed -n l "$work/out") | head -20
    failed=1
  else
    echo "ok   SIG$signal ignored at start"
  fi
done
exit $failed

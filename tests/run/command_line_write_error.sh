#!/usr/bin/env bash
# --help and --version when standard output cannot take the answer (a full
# disc, a closed descriptor): the reason on standard error, named by the
# program, and exit code 1, as common tools do.
# Argument: the folder of the built programs.
source "$(dirname "$0")/install_common.bash"
if [ "${ZEPRA_EXE_SUFFIX:-}" = .exe ] || [ ! -w /dev/full ]; then
  echo "SKIP: no /dev/full here"
  exit 77
fi

for program in zepra zepra-ru; do
  for request in --help --version; do
    for output in full closed; do
      if [ "$output" = full ]; then
        run "$programs/$program" "$request" </dev/null >/dev/full 2>"$tmp/err"
      else
        run "$programs/$program" "$request" </dev/null >&- 2>"$tmp/err"
      fi
      code=$?
      label="$program $request, output $output"
      if [ "$code" != 1 ]; then
        fail "$label: exit code $code"
      elif ! grep -q "^$program: write error: ." "$tmp/err" || [ "$(wc -l < "$tmp/err")" != 1 ]; then
        fail "$label: standard error: $(cat "$tmp/err")"
      else
        echo "ok   $label"
      fi
    done
  done
done
exit $failed

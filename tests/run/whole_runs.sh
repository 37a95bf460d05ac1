#!/usr/bin/env bash
# Whole runs with redirected input and output: each cases/NAME.in is fed to
# the program (zepra-ru for names that begin with ru_, zepra otherwise) on
# standard input, and its standard output must equal cases/NAME.out byte for
# byte, with exit code 0. Input files may use any line ends. The programs run
# in a session of their own, without a controlling terminal, so that they do
# not draw on the terminal of whoever runs the tests.
# ZEPRA_EMULATOR, when set, is the command that runs the programs (a cross build);
# ZEPRA_EXE_SUFFIX the programs' file name suffix (.exe for Windows).
set -u
programs=$1
detach=()
command -v setsid >/dev/null && detach=(setsid -w)
cd "$(dirname "$0")/cases"
failed=0
for input in *.in; do
  name=${input%.in}
  case $name in
    ru_*) program=$programs/zepra-ru${ZEPRA_EXE_SUFFIX:-} ;;
    *) program=$programs/zepra${ZEPRA_EXE_SUFFIX:-} ;;
  esac
  actual=$(mktemp)
  "${detach[@]}" ${ZEPRA_EMULATOR:-} "$program" <"$input" >"$actual" 2>/dev/null
  code=$?
  if [ "$code" -ne 0 ]; then
    echo "FAIL $name: exit code $code"
    failed=1
  elif ! cmp -s "$actual" "$name.out"; then
    echo "FAIL $name: output differs"
    diff <(sed -n l "$name.out") <(sed -n l "$actual") | head -20
    failed=1
  else
    echo "ok   $name"
  fi
  rm -f "$actual"
done
exit $failed

#!/usr/bin/env bash
# Each program holds its own edition's texts only. ZEPRA_EXE_SUFFIX: the
# programs' file name suffix (.exe for Windows).
set -u
dir=$1
failed=0
holds() { LC_ALL=C grep -q -a -F -- "$2" "$1${ZEPRA_EXE_SUFFIX:-}"; }
ru_word=$(printf '\x8c\xa8\xad\xe3\xe2\xae\xe7\xaa\xe3')    # the Russian progress word
ru_prompt=$(printf '\x84\xa8\xa0\xac\xa5\xe2\xe0')          # the start of the wire prompt
for text in "$ru_word" "$ru_prompt"; do
  if holds "$dir/zepra" "$text"; then echo "FAIL zepra holds Russian text"; failed=1; fi
done
for text in "calculating" "Inductance in millihenries" "Overall coil diameter"; do
  if holds "$dir/zepra-ru" "$text"; then echo "FAIL zepra-ru holds '$text'"; failed=1; fi
done
holds "$dir/zepra" "calculating" || { echo "FAIL zepra lacks its own texts"; failed=1; }
holds "$dir/zepra-ru" "$ru_word" || { echo "FAIL zepra-ru lacks its own texts"; failed=1; }
exit $failed

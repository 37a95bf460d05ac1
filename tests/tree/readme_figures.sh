#!/usr/bin/env bash
# The README's figures on the report's accuracy are what the project's own
# script prints: every row of tools/wheeler_accuracy.py --markdown (the
# program's Wheeler value against a sum over the turns, the coil wound with
# the bare diameter typed, the resistance with the outside diameter typed)
# stands in README.md as it is.
# Arguments: the source tree, the English program. Exit codes: 0 passed,
# 1 failed, 77 skipped (no python3).
set -u
source_root=$1 program=$2
if ! command -v python3 >/dev/null; then
  echo "SKIP: no python3"
  exit 77
fi
rows=$(python3 "$source_root/tools/wheeler_accuracy.py" --markdown "$program") ||
  { echo "FAIL: tools/wheeler_accuracy.py"; exit 1; }
[ "$(printf '%s\n' "$rows" | grep -c '^| ')" = 3 ] || { echo "FAIL: the script printed: $rows"; exit 1; }
failed=0
while IFS= read -r row; do
  grep -qxF -- "$row" "$source_root/README.md" || { echo "FAIL: README.md lacks the row $row"; failed=1; }
done <<<"$rows"
[ "$failed" = 0 ] && echo "ok   README.md quotes the accuracy script's three rows"
exit $failed

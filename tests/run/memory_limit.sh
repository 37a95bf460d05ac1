#!/usr/bin/env bash
# Memory that runs out, wherever it does: under a sweep of address-space
# limits (ulimit -v), from where the program cannot even be loaded up to
# where it runs whole, every run either fails before the program runs (the
# loader's exit code 126 or 127, nothing on standard output), or ends with
# exit code 0 and exactly the program's report (line end, "Out of memory",
# line end), or is the whole undisturbed run.
#
# A fully static program has no loader: its C library starts it, and under a
# limit that leaves the C library no room for that it dies before main, by
# a signal. Where `zepra --version`, which needs next to nothing beyond that
# start, cannot run either, such a death counts as a failure to load.
. "$(dirname "$0")/process_common.bash"
# An emulator or a sanitizer reserves far more address space than any limit
# that tells something here.
if [ -n "${ZEPRA_EMULATOR:-}" ] || grep -q -a -e __asan_init -e __tsan_init "$program"; then
  echo "SKIP: the program runs under an emulator or a sanitizer"
  exit 0
fi
static=0
if command -v readelf > /dev/null && ! readelf -l "$program" | grep -q INTERP; then
  static=1
fi
c_library_starts() {
  "${detach[@]}" sh -c "ulimit -v $1 && exec '$program' --version" > /dev/null 2>&1
}
printf '\r\nOut of memory\r\n' > "$work/report"
loader=0
reports=0
whole=0
for ((limit = 1000; limit <= 65536 && whole < 20; limit += 10)); do
  "${detach[@]}" sh -c "ulimit -v $limit && exec '$program'" \
    < "$cases/typical_crlf.in" > "$work/out" 2>/dev/null
  code=$?
  if [ "$code" -gt 128 ] && [ "$static" = 1 ] && ! c_library_starts "$limit"; then
    code=127
  fi
  if [ "$code" -eq 126 ] || [ "$code" -eq 127 ]; then
    [ -s "$work/out" ] && { echo "FAIL ulimit -v $limit: output before exit code $code"; failed=1; }
    loader=$((loader + 1))
  elif [ "$code" -ne 0 ]; then
    echo "FAIL ulimit -v $limit: exit code $code"
    failed=1
  elif cmp -s "$work/out" "$work/report"; then
    reports=$((reports + 1))
  elif cmp -s "$work/out" "$cases/typical_crlf.out"; then
    whole=$((whole + 1))
  else
    echo "FAIL ulimit -v $limit: neither the report nor the whole run"
    sed -n l "$work/out" | head -5
    failed=1
  fi
done
echo "limits up to $limit KB: $loader failed to load, $reports reported, $whole whole runs"
[ "$loader" -gt 0 ] && [ "$whole" -gt 0 ] || { echo "FAIL: the sweep did not span load failure to whole run"; failed=1; }
exit $failed

#!/usr/bin/env bash
# zepra-table as a program: its input forms, formats and options, the order
# of its rows on many threads, its usage errors (exit code 2, nothing on
# standard output) and bad rows (their status, a line on standard error,
# exit code 1, the rows around them designed).
# Usage: program.sh ZEPRA_TABLE. ZEPRA_EMULATOR, when set, runs it (a cross
# build); a Windows program (.exe) is asked for /?, -?, /h, /H and /help too.
set -u
program=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
runner=${ZEPRA_EMULATOR:-}
work=$(mktemp -d "${TMPDIR:-/tmp}/zepra-table-program.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failed=0
fail() { echo "FAIL $*"; failed=1; }
table() { $runner "$program" "$@"; }
windows=
case $program in *.exe) windows=yes ;; esac

header=$'target_mh,wire_mm,form_mm,layers,turns,turns_per_layer,overall_diameter_mm,mean_diameter_mm,depth_mm,length_mm,wire_length_m,inductance_mh,resistance_ohm,status,detail\r'
typical=$'1,0.5,20,6,269,44,26,23,3,22.41667,19.43703,1.002192,1.706919,designed,\r'
typical_tsv=$'1\t0.5\t20\t6\t269\t44\t26\t23\t3\t22.41667\t19.43703\t1.002192\t1.706919\tdesigned\t'
crossover=$'0.33,0.8,20,5,157,31,28,24,4,25.12,11.83752,0.3306729,0.4060726,designed,\r
1.2,0.8,20,9,278,30,34.4,27.2,7.2,24.71111,23.75547,1.197391,0.814904,designed,\r
2.2,0.8,20,12,357,29,39.2,29.6,9.599999,23.8,33.19784,2.203653,1.138814,designed,\r'

# expect NAME EXPECTED-STDOUT EXPECTED-STDERR EXPECTED-CODE -- ARGUMENTS (standard input from $stdin)
stdin=/dev/null
expect() {
  local name=$1 want_out=$2 want_err=$3 want_code=$4
  shift 5
  table "$@" <"$stdin" >out 2>err
  local code=$?
  [ "$code" -eq "$want_code" ] || fail "$name: exit code $code, not $want_code ($(head -c 300 err))"
  # Windows ends every row with CR LF, CSV's and the others'; here the
  # others are compared without their CRs.
  if [ -n "$windows" ]; then
    want_out=$(tr -d '\r' <<<"$want_out")
    tr -d '\r' <out >out.lf && mv out.lf out
  fi
  [ "$(cat out)" = "$want_out" ] || { fail "$name: output differs"; diff <(echo "$want_out") out | head -8; }
  [ "$(tr -d '\r' <err)" = "$want_err" ] || fail "$name: standard error: $(head -c 300 err)"
}

# ---------------------------------------------------------------- input forms
printf '\xEF\xBB\xBFinductance,wire,form\r\n1,0.5,20\r\n' >bom.csv
stdin=bom.csv
expect "CSV on standard input, mark, header, CR LF" "$header
$typical" "" 0 --
expect "standard input as -" "$typical" "" 0 -- --no-header -
stdin=/dev/null
printf 'L\tw\tf\n1\t0.5\t20\n' >rows.tsv
expect "TSV file" "$typical_tsv" "" 0 -- --format tsv --no-header rows.tsv
expect "a file, then a sweep" "$typical
$typical" "" 0 -- --no-header bom.csv -L 1 -w 0.5 -f 20
expect "a crossover's three coils" "$header
$crossover" "" 0 -- -L 0.33,1.2,2.2 -w 0.8 -f 20
expect "answers kept as given" $'1E0,.5,&H14,6,269,44,26,23,3,22.41667,19.43703,1.002192,1.706919,designed,\r' "" 0 -- --no-header -L 1E0 -w .5 -f '&H14'

# ---------------------------------------------------------------- formats
expect "TSV" "$typical_tsv" "" 0 -- --format tsv --no-header -L 1 -w 0.5 -f 20
expect "JSON Lines, shortest figures" '{"target_mh":"1","wire_mm":"0.5","form_mm":"20","layers":6,"turns":269,"turns_per_layer":44,"overall_diameter_mm":26,"mean_diameter_mm":23,"depth_mm":3,"length_mm":22.416666,"wire_length_m":19.437033,"inductance_mh":1.0021918,"resistance_ohm":1.7069187,"status":"designed","detail":""}' "" 0 -- --format jsonl --figures shortest -L 1 -w 0.5 -f 20
expect "-o FILE" "" "" 0 -- -o rows.out --no-header -L 1 -w 0.5 -f 20
[ "$(cat rows.out)" = "$typical" ] || fail "-o FILE: the file holds $(head -c 200 rows.out)"
expect "--best resistance" "$header
2.2,1,20,14,332,23,48,34,14,23.71428,35.4623,2.202977,0.7785558,designed,"$'\r' "" 0 -- -L 2.2 -w 0.5..1:0.25 -f 20 --best resistance
expect "--version" "zepra-table 1.0.0" "" 0 -- --version
table --help </dev/null >out 2>err && head -1 out | tr -d '\r' | grep -qx 'Usage: zepra-table \[OPTION\]... \[FILE\]...' ||
  fail "--help: $(head -c 200 out)"
case $program in
  *.exe)
    cp out help
    # zepra's spellings of a request for help.
    for spelling in '/?' '-?' /h /H /help; do
      table "$spelling" </dev/null >out 2>err && cmp -s out help || fail "$spelling: $(head -c 200 out)"
    done
    head -1 help | grep -q $'^Usage: zepra-table .*\r$' || fail "--help: no CR LF: $(head -c 200 help)"
    grep -q 'cmd and PowerShell' help || fail "--help: the usage does not speak of cmd" ;;
esac

# ---------------------------------------------------------------- many rows, one order
table --no-header -j 1 -L E12:0.1..10 -w 0.1..1:0.1 -f E6:4.7..47 >one 2>/dev/null
table --no-header -j 7 -L E12:0.1..10 -w 0.1..1:0.1 -f E6:4.7..47 >many 2>/dev/null
[ "$(wc -l <one)" -eq 1750 ] || fail "the sweep E12 x 10 x 7: $(wc -l <one) rows, not 1750"
cmp -s one many || fail "7 threads wrote other rows than one thread"
# A long search first: the other threads run a window of rows ahead and
# wait for the writer, which waits for that row.
printf '0,2540000,20\n' >long.csv
table --no-header -j 1 long.csv -L E24:1..10 -w 0.1..1:0.025 -f 10..100:10 >one 2>/dev/null
table --no-header -j 4 long.csv -L E24:1..10 -w 0.1..1:0.025 -f 10..100:10 >many 2>/dev/null
[ "$(wc -l <one)" -eq 9251 ] || fail "a long row and 9250 more: $(wc -l <one) rows"
cmp -s one many || fail "behind a long row, 4 threads wrote other rows than one thread"
# The writer close behind two workers, rows long past the window's 8192,
# each chunk in a place taken before.
table --no-header -j 1 -L E24:1..10 -w 0.1..1:0.01 -f 5..100:5 >one 2>/dev/null
table --no-header -j 2 -L E24:1..10 -w 0.1..1:0.01 -f 5..100:5 >many 2>/dev/null
cmp -s one many || fail "past the window, 2 threads wrote other rows than one thread"
# Rows whose outcome the run keeps, spread over many threads' chunks: each
# bad row's message in its order, and the --best choice of each target.
awk 'BEGIN { for (r = 1; r <= 300; r++) print (r % 7 == 0 ? "1,0.5" : r % 10 / 10 + 0.1 ",0.5," r % 37 + 5) }' >kept.csv
table -j 1 kept.csv >one 2>one.err
table -j 5 kept.csv >many 2>many.err
cmp -s one many && cmp -s one.err many.err || fail "bad rows: 5 threads wrote other rows or messages than one thread"
table -j 1 --best wire_length -L E12:0.1..10 -w 0.1..1:0.1 -f E6:4.7..47 >one 2>/dev/null
table -j 7 --best wire_length -L E12:0.1..10 -w 0.1..1:0.1 -f E6:4.7..47 >many 2>/dev/null
[ "$(wc -l <one)" -eq 26 ] || fail "--best over the sweep E12 x 10 x 7: $(wc -l <one) rows, not 26"
cmp -s one many || fail "--best: 7 threads chose other rows than one thread"

# ---------------------------------------------------------------- usage errors
usage() {  # name message arguments...
  local name=$1 want=$2
  shift 2
  expect "$name" "" "zepra-table: $want" 2 -- "$@"
}
usage "unknown option" "unknown option --colour (zepra-table --help gives the usage)" --colour
usage "unknown format" 'unknown format "xml" (csv, tsv, jsonl or table) (zepra-table --help gives the usage)' --format xml
usage "a zero step" '--wire: "0.1..1:0": a zero step' -L 1 -w 0.1..1:0 -f 20
usage "a wrong-signed step" '--form: "10..1:1": a step whose sign leads away from the end' -L 1 -w 1 -f 10..1:1
usage "a sweep over the limit" 'the sweep has 1000 x 1000 x 2 rows, more than 1000000' -L 1..1000:1 -w 1..1000:1 -f 1,2
usage "half a sweep" 'a sweep needs all three of --inductance, --wire and --form (zepra-table --help gives the usage)' -L 1
usage "a missing file" 'missing.csv: cannot open: No such file or directory' missing.csv

# ---------------------------------------------------------------- bad rows
printf '1,0.5,20\n1,0.5\n\n1,"0.5,20\n1,0.5,2\0000\n1,0.5,%s\n1,0,20\n' "$(head -c 1048576 /dev/zero | tr '\0' 7)" >bad.csv
table --no-header bad.csv >out 2>err
code=$?
[ "$code" -eq 1 ] || fail "bad rows: exit code $code, not 1"
[ "$(tr -d '\r' <out | cut -d, -f14 | tr '\n' ' ')" = "designed bad-row bad-row bad-row bad-row bad-row failed " ] ||
  fail "bad rows: statuses $(tr -d '\r' <out | cut -d, -f14 | tr '\n' ' ')"
[ "$(tr -d '\r' <err)" = "zepra-table: bad.csv: row 2: 3 fields expected (inductance, wire, form), 2 found
zepra-table: bad.csv: row 3: an empty row
zepra-table: bad.csv: row 4, field 2: an unterminated quote
zepra-table: bad.csv: row 5, field 3: a NUL byte
zepra-table: bad.csv: row 6, field 3: a field longer than 4096 bytes
zepra-table: 5 bad rows of 7" ] || { fail "bad rows: standard error"; cat err; }

[ "$failed" -eq 0 ] && echo "ok   zepra-table's inputs, formats, options, errors and bad rows"
exit $failed

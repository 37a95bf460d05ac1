#!/usr/bin/env bash
# Random rows through zepra-table and through whole runs of zepra with the
# same answers: every figure and every outcome must be the same.
#
# Usage: cross_runs.sh ZEPRA ZEPRA_TABLE
#   ZEPRA_EMULATOR, when set, is the command that runs both (qemu-user, Wine,
#   node); ZEPRA_TABLE_CROSS_ROWS the number of rows (default 240) and
#   ZEPRA_TABLE_CROSS_SEED the seed (default 1).
#
# The rows: everyday coils, every magnitude from below the subnormals to
# 1E38, the written forms of the answer grammar, refused answers in each
# place, the turn limit and the failures. zepra-table designs them all in
# one run (TSV in and out, the report's figures); zepra runs once a row, up
# to four runs at a time, with the answers up to the first refused one (the
# dialogue asks that question again, and the input then ends). From each
# run's output the outcome is read as the table writes it: the ten report
# figures without the sign's blank and the unit, with a zero before a
# leading point; "turn-limit"; "refused" with the question asked and the
# dialogue's own row (Overflow, Type mismatch or none); "failed" with the
# failure row.
set -u
if [ "$#" -ne 2 ]; then
  echo "usage: $0 ZEPRA ZEPRA_TABLE" >&2
  exit 2
fi
zepra=$1
zepra_table=$2
rows=${ZEPRA_TABLE_CROSS_ROWS:-240}
seed=${ZEPRA_TABLE_CROSS_SEED:-1}
runner=${ZEPRA_EMULATOR:-}
work=$(mktemp -d "${TMPDIR:-/tmp}/zepra-table-cross.XXXXXX")
trap '[ -n "${ZEPRA_TABLE_CROSS_KEEP:-}" ] || rm -rf "$work"' EXIT

# The rows, one answer per field, in awk's own seeded generator.
awk -v rows="$rows" -v seed="$seed" '
function below(n) { return int(rand() * n) }
function pick(list,   parts, n) { n = split(list, parts, "|"); return parts[1 + below(n)] }
# About 10^e with 1 to 4 significant digits, in one of the written forms.
function decimal(e,   m, k, text) {
  m = (1 + below(9)) "" below(10) "" below(10) "" below(10)
  m = substr(m, 1, 1 + below(4))
  k = below(6)
  if (k == 0) text = substr(m, 1, 1) (length(m) > 1 ? "." substr(m, 2) : "") pick("E|e|D") e
  else text = sprintf("%.*f", (e < 0 ? -e + length(m) : length(m)), m * 10 ^ (e - length(m) + 1))
  if (below(15) == 0) text = text pick("#|!")
  if (below(15) == 0) text = " " text
  return text
}
function answer(lo, hi,   k) {
  k = below(30)
  if (k == 0) return pick("0|-0||.|&H14|&H8000|&O17|12%|65535&")
  if (k == 1) return "-" decimal(lo + below(hi - lo + 1))
  return decimal(lo + below(hi - lo + 1))
}
function refused() {
  return pick("abc|1,5|1.2.3|12abc|&O19|1.5%|40000%|1E39|1E400|0.5 mm|20mm|x|--1|&HFFFFFFFFF")
}
BEGIN {
  srand(seed)
  nFixed = split("1 0.5 20|5000 0.5 1|1 0 20|1 0 0|1E36 0.5 20|0 0.5 20|1 -0.5 20|1E-45 1E-45 1E-45|3.4028235E38 1 1", fixed, "|")
  for (r = 1; r <= rows; r++) {
    kind = below(10)
    if (r <= nFixed) {
      split(fixed[r], a, " ")
    } else if (kind <= 4) {       # a real coil
      a[1] = answer(-3, 2); a[2] = answer(-2, 0); a[3] = answer(0, 2)
    } else if (kind == 5) {       # many turns, the turn limit
      a[1] = answer(2, 7); a[2] = answer(-3, -1); a[3] = answer(-1, 2)
    } else if (kind == 6) {       # the failures
      a[1] = answer(-2, 36); a[2] = pick("0|0|1E-45|-0|-3E30"); a[3] = pick("0|0|-1|1E-38|20|1E37")
    } else if (kind == 7) {       # refused answers
      a[1] = answer(-3, 2); a[2] = answer(-2, 0); a[3] = answer(0, 2)
      a[1 + below(3)] = refused()
    } else {                      # extreme magnitudes (wires up to a few mm: the search stays short)
      a[1] = answer(-40, 38); a[2] = answer(-40, 0); a[3] = answer(-40, 38)
    }
    printf "%s\t%s\t%s\n", a[1], a[2], a[3]
  }
}' >"$work/rows.tsv" || exit 1

# The table, in one run.
$runner "$zepra_table" --format tsv --no-header -j 2 "$work/rows.tsv" >"$work/table.tsv" \
  2>"$work/table.err"
code=$?
if [ "$code" -ne 0 ] || [ "$(wc -l <"$work/table.tsv")" -ne "$rows" ]; then
  echo "FAIL zepra-table: exit code $code, $(wc -l <"$work/table.tsv") rows of $rows"
  head -5 "$work/table.err"
  exit 1
fi

# The whole runs of zepra, up to four at a time.
mkdir -p "$work/runs"
index=0
# Tabs become the unit separator, which read does not merge as it merges tabs.
while IFS=$'\x1f' read -r inductance wire form; do
  index=$((index + 1))
  # The answers up to the first refused one: the dialogue reads it, refuses
  # it and meets the end of the input.
  printf '%s\r\n%s\r\n%s\r\n' "$inductance" "$wire" "$form" >"$work/runs/$index.in"
  (
    $runner "$zepra" <"$work/runs/$index.in" >"$work/runs/$index.out" 2>/dev/null
    # Wine or qemu now and then fails to start a program: no output; once more.
    if [ ! -s "$work/runs/$index.out" ]; then
      $runner "$zepra" <"$work/runs/$index.in" >"$work/runs/$index.out" 2>/dev/null
    fi
  ) &
  if [ $((index % 4)) -eq 0 ]; then wait; fi
done < <(tr '\t' '\037' <"$work/rows.tsv")
wait

# The outcome of each run, as the table writes it: figures in the table's
# column order, then the status and its detail.
outcome_of_run() {
  tr -d '\r' <"$1" | awk '
    function figure(line, label, unit,   text) {
      text = substr(line, length(label) + 1)
      if (unit != "") text = substr(text, 1, length(text) - length(unit))
      sub(/ $/, "", text); sub(/^ /, "", text)
      if (text ~ /^\./) text = "0" text
      if (text ~ /^-\./) text = "-0" substr(text, 2)
      return text
    }
    BEGIN {
      n = split("Number of layers............|Number of turns.............|Number of turns per layer...|Overall coil diameter ......|Average coil diameter ......|Depth of coil  .............|length of coil .............|length of wire (approx).....|Actual inductance ..........|Coil DC resistance..........", label, "|")
      split("||| mm| mm| mm| mm| m| millihenries| Ohms", unit, "|")
    }
    { line[NR] = $0 }
    /^(Inductance in millihenries \(mH\)|Diameter of wire in mm|Diameter of coil form in mm)\? / { asked = $0 }
    /^Redo from start$/ && status == "" {
      status = "refused"
      question = asked; sub(/\? .*/, "", question)
      detail = question (line[NR - 1] == "Overflow" || line[NR - 1] == "Type mismatch" ? ": " line[NR - 1] : "")
    }
    /ERROR - turns count larger than 10000$/ && status == "" { status = "turn-limit" }
    / in line [0-9]+ of module ZEPRA    at address / && status == "" { status = "failed"; detail = $0 }
    {
      for (i = 1; i <= n; i++) if (index($0, label[i]) == 1) shown[i] = figure($0, label[i], unit[i])
    }
    END {
      if (status == "" && (10 in shown)) status = "designed"
      out = ""
      for (i = 1; i <= n; i++) out = out (status == "designed" ? shown[i] : "") "\t"
      print out status "\t" detail
    }'
}
questions=("Inductance in millihenries (mH)" "Diameter of wire in mm" "Diameter of coil form in mm")
differences=0
index=0
declare -A seen=()
while IFS= read -r table_row; do
  index=$((index + 1))
  IFS=$'\x1f' read -r -a cells <<<"$(tr '\t' '\037' <<<"$table_row")"
  status=${cells[13]:-}
  detail=${cells[14]:-}
  seen[$status]=$((${seen[$status]:-0} + 1))
  # The table's refusal in the run's terms: the question, and the
  # dialogue's own row when the reason begins with one.
  if [ "$status" = refused ]; then
    case $detail in
      inductance*) question=${questions[0]} ;;
      wire*) question=${questions[1]} ;;
      *) question=${questions[2]} ;;
    esac
    reason=${detail#*\": }
    case $reason in
      Overflow:*) detail="$question: Overflow" ;;
      "Type mismatch:"*) detail="$question: Type mismatch" ;;
      *) detail=$question ;;
    esac
  fi
  table_outcome=$(printf '%s\t' "${cells[@]:3:10}")$status$'\t'$detail
  run_outcome=$(outcome_of_run "$work/runs/$index.out")
  if [ "$table_outcome" != "$run_outcome" ]; then
    differences=$((differences + 1))
    if [ "$differences" -le 5 ]; then
      echo "FAIL row $index: $(sed -n "${index}p" "$work/rows.tsv" | sed -n l)"
      echo "  zepra-table: $table_outcome" | sed -n l
      echo "  zepra:       $run_outcome" | sed -n l
    fi
  fi
done < <(tr -d '\r' <"$work/table.tsv")
summary="designed ${seen[designed]:-0}, turn-limit ${seen[turn-limit]:-0}, refused ${seen[refused]:-0}, failed ${seen[failed]:-0}"
if [ "$differences" -ne 0 ]; then
  echo "FAIL $differences of $rows rows differ ($summary)"
  exit 1
fi
echo "ok   $rows rows the same through zepra-table and zepra ($summary)"

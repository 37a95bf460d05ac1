#!/usr/bin/env bash
# Whole runs of both editions on several builds, compared byte for byte.
#
# Usage: compare_runs.sh REFERENCE OTHER...
#   Each argument is the folder of a build's zepra and zepra-ru (build/X/app).
#   A program built for another processor runs under its qemu-user emulator
#   (qemu-aarch64 with the loader and libraries of /usr/aarch64-linux-gnu);
#   a Windows build (zepra.exe, zepra-ru.exe) runs under Wine: ZEPRA_WINE64,
#   else Wine's own loader /usr/lib/wine/wine64, else wine64 or wine on PATH.
#   a WebAssembly build's command-line modules (zepra.js, zepra-ru.js) run
#   under node.
#
# It writes ZEPRA_CROSS_CASES answer files (default 600) from the seed
# ZEPRA_CROSS_SEED (default 1): three answers of every magnitude, sign and
# written form the reader takes, refused answers before them, answers that
# make the searches hit the turn limit or fault, inputs that end early, all
# three kinds of line end and a few editing keys. Every file is fed to both
# editions of every build on standard input; standard output and the exit
# code of each OTHER run must equal those of the REFERENCE run.
#
# Exit codes: 0 all equal, 1 a difference (the first few are shown), 2 usage.
set -u

if [ "$#" -lt 2 ]; then
  echo "usage: $0 REFERENCE_PROGRAMS OTHER_PROGRAMS..." >&2
  exit 2
fi
cases=${ZEPRA_CROSS_CASES:-600}
seed=${ZEPRA_CROSS_SEED:-1}
limit=60  # seconds for one run; the slowest case takes a few under the emulator

host_machine=$(uname -m)

# Wine's loader, for the Windows programs.
wine_loader() {
  local candidate
  for candidate in "${ZEPRA_WINE64:-}" /usr/lib/wine/wine64 "$(command -v wine64)" "$(command -v wine)"; do
    [ -n "$candidate" ] && [ -x "$candidate" ] && { echo "$candidate"; return 0; }
  done
  echo "no Wine to run $1" >&2
  return 1
}

# The command that runs PROGRAM here: nothing for the host's own processor,
# the emulator for another one (read from the ELF header's e_machine), Wine
# for a Windows program (an MZ header), node for a WebAssembly module.
runner_for() {
  local machine loader
  case $1 in *.js) echo node; return 0 ;; esac
  if [ "$(head -c 2 "$1")" = MZ ]; then
    loader=$(wine_loader "$1") || return 1
    echo "env WINEDEBUG=-all $loader"
    return 0
  fi
  machine=$(od -An -tu2 -j18 -N2 "$1" | tr -d ' ')
  case $machine in
    62) [ "$host_machine" = x86_64 ] && return 0; echo "qemu-x86_64 -L /usr/x86_64-linux-gnu" ;;
    183) [ "$host_machine" = aarch64 ] && return 0; echo "qemu-aarch64 -L /usr/aarch64-linux-gnu" ;;
    *) echo "unknown ELF machine $machine in $1" >&2; return 1 ;;
  esac
}

work=$(mktemp -d "${TMPDIR:-/tmp}/zepra-cross.XXXXXX")
trap 'rm -rf "$work"' EXIT

# ------------------------------------------------------------ answer files

# One file per case, case_NNNN.in. awk's own generator, seeded, so that the
# same seed gives the same files everywhere.
awk -v cases="$cases" -v seed="$seed" -v dir="$work" '
function below(n) { return int(rand() * n) }
function digits(n,   s, i) { s = ""; for (i = 0; i < n; i++) s = s below(10); return s }
function pick(list,   parts, n) { n = split(list, parts, "|"); return parts[1 + below(n)] }

# A decimal text for the value 10^e times a mantissa between 1 and 10, in one
# of the forms a user may write: plain, with a point anywhere, with leading
# zeros, with an E or D exponent (either case, optional sign), long digit
# strings beyond what counts, a type suffix.
function decimal(e,   m, len, text, point, k) {
  len = 1 + below(below(4) == 0 ? 25 : 8)
  m = (1 + below(9)) digits(len - 1)
  if (below(3) == 0) {
    # scientific: d.ddd E exp
    text = substr(m, 1, 1) (len > 1 ? "." substr(m, 2) : "")
    k = below(4)
    text = text (k == 0 ? "E" : k == 1 ? "e" : k == 2 ? "D" : "d")
    text = text (e < 0 ? "-" : (below(3) == 0 ? "+" : "")) (e < 0 ? -e : e)
  } else {
    # plain: place the point so that the value is about 10^e
    point = e + 1
    if (point <= 0) {
      text = "." substr("000000000000000000000000000000000000000000000000", 1, -point) m
      if (below(2) == 0) text = "0" text
    } else if (point >= len) {
      text = m substr("000000000000000000000000000000000000000000", 1, point - len)
      if (below(4) == 0) text = text "."
    } else {
      text = substr(m, 1, point) "." substr(m, point + 1)
    }
    if (below(8) == 0) text = "00" text
  }
  if (below(20) == 0) text = text pick("!|#")
  return text
}

# An answer for a quantity whose usual decimal exponents lie in lo..hi; now
# and then a magnitude from below the subnormals up to 10^top, zero, a
# negative value or a prefixed whole number.
function answer(lo, hi, top,   k, e, sign) {
  k = below(40)
  if (k == 0) return pick("0|-0|.|0.0|0E5|-|+0")
  if (k == 1) return top >= 5 ? pick(kWholeLarge) : pick(kWholeSmall)
  if (k <= 4) e = -46 + below(top + 47)
  else e = lo + below(hi - lo + 1)
  sign = below(12) == 0 ? "-" : (below(15) == 0 ? "+" : "")
  return sign decimal(e)
}

# A refused answer: no number, a second value, a bad suffix, too large.
function refused() {
  return pick("abc|1,5|1.2.3|..5|12abc|&O19|& H1F|1.5%|40000%|1E2%|%|3000000000&|1E39|3.5E38|1E400|1D309|1E39x|x|0.5 mm|2 2,|1e5e5|--1|+-2|&HFFFFFFFF&")
}

# An answer as typed, with now and then a key that edits the line: a
# backspace over a stray character, or Esc over a whole wrong line.
function typed(text,   k) {
  k = below(30)
  if (k == 0) return text "9\b"
  if (k == 1) return "777\033" text
  if (k == 2) return " " text "  "
  return text
}

BEGIN {
  kWholeLarge = "&H14|&h7FFF|&HFFFF|&H8000|&O777|&o17|&17|&H10000|&HFFFFFFFF|&H-1|12%|-32768%|65535&"
  kWholeSmall = "&H1|&o3|&HFFFF|&H8000|&HFFFFFFFF|&H-1|2%|-32768%|-5&"
  nFixed = split("1 0.5 20|5000 0.5 1|10000 0.5 20|1 -0.5 20|1 0 20|1 0 0|1E36 0.5 20|" \
                 "0 0.5 20|3.4028235E38 1 1|1E-45 1E-45 1E-45", fixed, "|")
  srand(seed)
  for (c = 1; c <= cases; c++) {
    # The wire decides how long the layer search runs: it ends once the
    # winding is at most an inch long, after about 10000 x wire (in inches)
    # layer counts, so a wire beyond 10 mm, which may take millions, is left
    # out but for negative ones and for those that fault at once.
    kind = below(10)
    if (c <= nFixed) {      # the typical run, the worst search and the classic endings
      split(fixed[c], a, " ")
    } else if (kind <= 4) { # a real coil
      a[1] = answer(-4, 4, 38); a[2] = answer(-2, 0, 0); a[3] = answer(0, 2, 38)
    } else if (kind == 5) { # many turns or the turn limit: large inductance, fine wire
      a[1] = answer(2, 7, 38); a[2] = answer(-3, -1, 0); a[3] = answer(-1, 2, 38)
    } else if (kind == 6) { # faults: zero or tiny diameters, huge values
      a[1] = answer(-2, 36, 38); a[2] = pick("0|0|1E-45|1E-40|-0|-1E20|-3E30|3E38")
      a[3] = pick("0|0|-1|1E-38|20|1E37")
    } else {                # anything
      a[1] = answer(-40, 38, 38); a[2] = answer(-40, 0, 0); a[3] = answer(-40, 38, 38)
    }
    k = below(3); eol = k == 0 ? "\r\n" : k == 1 ? "\n" : "\r"
    last = below(25) == 0 ? below(3) : 3     # now and then the input ends early
    if (c <= nFixed) last = 3
    file = sprintf("%s/case_%04d.in", dir, c)
    out = ""
    for (i = 1; i <= last; i++) {
      if (c <= nFixed) { out = out a[i] eol; continue }
      while (below(6) == 0) out = out refused() eol
      out = out typed(a[i]) eol
    }
    if (last < 3 && below(2) == 0) out = out "1"   # an answer without its line end
    printf "%s", out > file
    close(file)
  }
}' || exit 1
written=$(find "$work" -name 'case_*.in' | wc -l)
if [ "$written" -ne "$cases" ]; then
  echo "FAIL wrote $written answer files of $cases"
  exit 1
fi

# ------------------------------------------------------------ the runs

# run_all FOLDER TAG: every case through both editions of FOLDER; the output
# of each run in $work/TAG/CASE.EDITION, its exit code in CASE.EDITION.rc.
run_all() {
  local folder=$1 tag=$2 program runner input name code
  mkdir -p "$work/$tag"
  for edition in zepra zepra-ru; do
    program=$folder/$edition
    [ -f "$program" ] || [ ! -f "$program.exe" ] || program=$program.exe
    if [ ! -e "$program" ] && [ -f "$program.js" ]; then
      program=$program.js
    elif [ ! -x "$program" ]; then
      echo "FAIL no program at $program"
      return 1
    fi
    runner=$(runner_for "$program") || return 1
    for input in "$work"/case_*.in; do
      name=$(basename "$input" .in)
      timeout "$limit" $runner "$program" <"$input" >"$work/$tag/$name.$edition" \
        2>"$work/$tag/$name.$edition.err"
      code=$?
      # The program prints its banner before anything can fail, and ends
      # with exit code 0; no output and another code is the emulator's or
      # Wine's failure to start it (seen once in thousands of Wine runs on
      # a loaded machine), and that run is made again, once.
      if [ -n "$runner" ] && [ "$code" -ne 0 ] && [ "$code" -ne 124 ] &&
        [ ! -s "$work/$tag/$name.$edition" ]; then
        echo "note: $program did not start under $runner on $name (exit code $code:" \
          "$(head -c 200 "$work/$tag/$name.$edition.err" | tr '\n' ' ')); run again"
        timeout "$limit" $runner "$program" <"$input" >"$work/$tag/$name.$edition" 2>/dev/null
        code=$?
      fi
      echo "$code" >"$work/$tag/$name.$edition.rc"
      if [ "$code" -eq 124 ]; then
        echo "FAIL $program ran over $limit s on $(sed -n l "$input" | tr '\n' ' ')"
        return 1
      fi
    done
  done
}

reference=$1
shift
run_all "$reference" ref || exit 1
failed=0
index=0
for other in "$@"; do
  index=$((index + 1))
  run_all "$other" "other$index" || exit 1
  differences=0
  for input in "$work"/case_*.in; do
    for edition in zepra zepra-ru; do
      run=$(basename "$input" .in).$edition
      if cmp -s "$work/ref/$run" "$work/other$index/$run" &&
         cmp -s "$work/ref/$run.rc" "$work/other$index/$run.rc"; then
        continue
      fi
      differences=$((differences + 1))
      if [ "$differences" -le 3 ]; then
        echo "FAIL $other: $run differs (exit code $(cat "$work/ref/$run.rc") and" \
          "$(cat "$work/other$index/$run.rc")); input $(sed -n l "$input" | tr '\n' ' ')"
        diff <(sed -n l "$work/ref/$run") <(sed -n l "$work/other$index/$run") | head -10
      fi
    done
  done
  runs=$((2 * cases))
  if [ "$differences" -eq 0 ]; then
    echo "ok   $other: $runs runs equal to $reference"
  else
    echo "FAIL $other: $differences of $runs runs differ from $reference"
    failed=1
  fi
done

# What the runs covered, from the reference outputs.
count() { grep -l -a -F -- "$1" "$work"/ref/case_*.zepra | wc -l; }
echo "of the $cases English runs: $(count 'Coil DC resistance') reports," \
  "$(count 'turns count larger than 10000') turn limits, $(count 'Redo from start') with refused answers," \
  "$(count 'Overflow in line') overflows, $(count 'Division by zero in line') divisions by zero," \
  "$(count 'Input past end') inputs ending early"
exit $failed

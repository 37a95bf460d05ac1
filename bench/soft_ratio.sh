#!/bin/bash
# The long search of the software extended format build beside the x87
# build's, whole processes, answers on stdin from a file, output to
# /dev/null, in one run: the two programs are run in turn, RUNS times each,
# and the minimum and median wall times of each are printed with their
# ratios (and, where valgrind is installed, the instructions of one run of
# each).
#
# usage: bench/soft_ratio.sh [soft-program] [x87-program] [runs] [mH mm mm]
#   defaults: build/soft/app/zepra, build/default/app/zepra, 11, 1E30 2540 1
set -euo pipefail
cd "$(dirname "$0")/.."
soft=${1:-build/soft/app/zepra}
x87=${2:-build/default/app/zepra}
runs=${3:-11}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '%s\n' "${4:-1E30}" "${5:-2540}" "${6:-1}" > "$work/answers"

python3 - "$soft" "$x87" "$runs" "$work/answers" <<'EOF'
import statistics, subprocess, sys, time
soft, x87, runs, answers = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
times = {soft: [], x87: []}
for _ in range(runs):
    for program in (x87, soft):
        with open(answers, "rb") as stdin:
            start = time.perf_counter()
            subprocess.run([program], stdin=stdin, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, check=False)
            times[program].append(time.perf_counter() - start)
answers_text = " ".join(open(answers).read().split())
for name, program in (("soft", soft), ("x87", x87)):
    print("%s (%s): minimum %.3f s, median %.3f s over %d runs"
          % (name, program, min(times[program]), statistics.median(times[program]), runs))
print("soft / x87 (%s): minimum %.2fx, median %.2fx"
      % (answers_text, min(times[soft]) / min(times[x87]),
         statistics.median(times[soft]) / statistics.median(times[x87])))
EOF

if command -v valgrind > /dev/null; then
  instructions() {
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$1" < "$work/answers" \
      2>&1 >/dev/null | awk '/Collected/ {print $4}'
  }
  soft_ir=$(instructions "$soft")
  x87_ir=$(instructions "$x87")
  awk -v s="$soft_ir" -v x="$x87_ir" 'BEGIN {
    printf "instructions (whole process): soft %.3g, x87 %.3g, ratio %.2f\n", s, x, s / x }'
fi

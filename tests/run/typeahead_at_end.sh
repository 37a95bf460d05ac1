#!/usr/bin/env bash
# Keys typed ahead during the search that the run never reads: the end puts
# the terminal's mode back and drops them, so that none reaches the shell
# that reads the terminal next.
#
# The program runs on a pseudo-terminal of the test's own (python3's pty)
# under a shell that reads a line right after it. The answers 1.5E11,
# 2.54E7, 1 start the longest search there is (16777216 layer counts, some
# seconds); 6000 keys and a CR are typed during it. The shell's line must
# be empty. Exit codes: 0 passed, 1 failed, 77 skipped.
source "$(dirname "$0")/process_common.bash"

if [ -n "${ZEPRA_EMULATOR:-}" ]; then
  echo "SKIP: the longest search lasts minutes under an emulator"
  exit 77
fi
if ! command -v python3 >/dev/null; then
  echo "SKIP: no python3"
  exit 77
fi

PYTHONPATH="$(dirname "$0")" python3 - "$program" <<'PY'
import sys
from pty_session import PtySession

run = PtySession(["bash", "--norc", "--noprofile", "-c",
                  '"$0"; read -r -t 1 line; echo "LEFT:${#line}."', sys.argv[1]])
run.wait_for(rb"\(mH\)\?")
run.type(b"1.5E11\r")
run.wait_for(rb"wire")
run.type(b"2.54E7\r")
run.wait_for(rb"form")
run.type(b"1\r")
run.wait_for(rb"calculating")
typed = run.type(b"y" * 6000 + b"\r")
if b"Overall" in run.shown() or typed != 6001:
    sys.exit("FAIL the keys were not typed during the search (%d written)" % typed)
left = int(run.wait_for(rb"LEFT:([0-9]+)\.", 60).group(1))
code = run.exit_code()
if left != 0 or code != 0:
    sys.exit("FAIL the shell read %d keys typed ahead; exit code %d" % (left, code))
print("ok   the keys typed ahead end with the run")
PY

#!/usr/bin/env bash
# Keys typed ahead that the run never reads: the end puts the terminal's
# mode back and drops them, so that none reaches the shell that reads the
# terminal next.
#
# The program runs on a pseudo-terminal of the test's own (python3's pty)
# under a shell that reads a line right after it. The answers 0 mH, a wire
# and 20 mm start a search of about a second; 6000 keys and a CR are typed
# during it, more than the program takes in ahead, and the terminal holds
# the rest until the end (keys that are still on their way into the
# terminal at the end are not the run's to drop). The shell's line must be
# empty. Exit codes: 0 passed, 1 failed, 77 skipped.
source "$(dirname "$0")/process_common.bash"

if ! command -v python3 >/dev/null; then
  echo "SKIP: no python3"
  exit 77
fi

PYTHONPATH="$(dirname "$0")" python3 - "$program" <<'PY'
import os, shlex, sys
from pty_session import PtySession, search_wire

command = shlex.split(os.environ.get("ZEPRA_EMULATOR", "")) + [sys.argv[1]]
run = PtySession(["bash", "--norc", "--noprofile", "-c",
                  '"$@"; read -r -t 1 line; echo "LEFT:${#line}."', "bash"] + command)
wire = search_wire(command, 1)
run.wait_for(rb"\(mH\)\?")
run.type(b"0\r")
run.wait_for(rb"wire")
run.type(b"%d\r" % wire)
run.wait_for(rb"form")
run.type(b"20\r")
run.wait_for(rb"calculating")
typed = run.type(b"y" * 6000 + b"\r")
if b"Coil DC" in run.shown() or typed != 6001:
    sys.exit("FAIL the keys were not typed during the search (%d written)" % typed)
left = int(run.wait_for(rb"LEFT:([0-9]+)\.", 60).group(1))
code = run.exit_code()
failures = []
if b"Coil DC resistance" not in run.shown():
    failures.append("no report")
if left != 0:
    failures.append("the shell read %d keys typed ahead" % left)
if code != 0:
    failures.append("exit code %d" % code)
if failures:
    sys.exit("FAIL " + "; ".join(failures))
print("ok   the keys typed ahead end with the run")
PY

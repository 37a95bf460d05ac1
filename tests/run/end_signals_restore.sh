#!/usr/bin/env bash
# SIGTERM and SIGHUP at every terminal call of the normal end (strace
# injects the signal as the Nth ioctl or write returns, from the last key
# wait on): whenever the program dies, the terminal is left in the mode a
# fresh terminal has, bracketed paste off after it was last turned on. The
# end's own restore and a signal's never leave it half put back.
#
# The typical run is typed on a pseudo-terminal of the test's own; an
# undisturbed run under strace counts the calls.
# Exit codes: 0 passed, 1 failed, 77 skipped.
source "$(dirname "$0")/process_common.bash"
skip_unless_traceable

PYTHONPATH="$(dirname "$0")" python3 - "$program" "$work" <<'EOF'
import os, pty, re, sys, termios, time
from pty_session import PtySession

program, work = sys.argv[1], sys.argv[2]
master, slave = pty.openpty()
fresh = termios.tcgetattr(slave)
os.close(master)
os.close(slave)

# One typical run under `strace OPTIONS`: its exit status, the terminal's
# mode as left and what was shown.
def run(options):
    session = PtySession(["strace", "-qq"] + options + [program])
    for question, answer in ((rb"\(mH\)\?", b"1\r"), (rb"wire", b"0.5\r"), (rb"form", b"20\r")):
        session.wait_for(question)
        os.write(session.master, answer)
    code = session.exit_code()
    left = termios.tcgetattr(session.master)
    return code, left, session.shown_to_end()

trace = os.path.join(work, "trace")
code, _, _ = run(["-o", trace, "-e", "trace=ioctl,write,poll"])
calls = open(trace).read().splitlines()
last_wait = max(i for i, line in enumerate(calls) if re.match(r"poll\(.*, -1\)", line))
def counts(name):
    before = sum(1 for line in calls[:last_wait] if line.startswith(name + "("))
    return before, sum(1 for line in calls if line.startswith(name + "("))

failures = []
tried = 0
for name in ("ioctl", "write"):
    first, total = counts(name)
    for n in range(first + 1, total + 1):
        for signal_name in ("SIGTERM", "SIGHUP"):
            code, left, shown = run(["-o", "/dev/null", "-e", "trace=" + name,
                                     "-e", "inject=%s:signal=%s:when=%d" % (name, signal_name, n)])
            tried += 1
            paste = shown.rfind(b"\x1b[?2004h") < shown.rfind(b"\x1b[?2004l")
            if left != fresh or not paste:
                failures.append("%s at %s %d (exit %d):%s%s" % (
                    signal_name, name, n, code, " the mode is left changed" if left != fresh else "",
                    " bracketed paste left on" if not paste else ""))
if failures:
    sys.exit("FAIL " + "; ".join(failures))
print("ok   %d signals at the end's calls, the terminal always put back" % tried)
EOF

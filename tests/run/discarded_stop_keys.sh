#!/usr/bin/env bash
# A stop that the kernel discards loses no typed key. The program leads an
# orphaned process group (it runs under strace, which leads the session of
# the test's pseudo-terminal), and strace sends it SIGTSTP as its Nth
# poll() returns, for each N up to the third answer; the answers 1, 0.5
# and 20 are typed one after the other as their questions show: every
# run is the typical run.
# Exit codes: 0 passed, 1 failed, 77 skipped.
source "$(dirname "$0")/process_common.bash"
skip_unless_traceable

PYTHONPATH="$(dirname "$0")" python3 - "$program" <<'EOF'
import os, re, signal, sys, time
from pty_session import PtySession

program = sys.argv[1]

def shows(session, text, seconds=5):
    end = time.time() + seconds
    while text not in session.shown() and time.time() < end:
        time.sleep(0.01)
    return text in session.shown()

failures = []
for n in range(1, 9):
    session = PtySession(["strace", "-qq", "-o", "/dev/null", "-e", "trace=poll",
                          "-e", "inject=poll:signal=SIGTSTP:when=%d" % n, program])
    answered = True
    for question, answer in ((b"(mH)?", b"1\r"), (b"wire in mm?", b"0.5\r"), (b"form in mm?", b"20\r")):
        if not shows(session, question):
            answered = False
            break
        time.sleep(0.05)
        os.write(session.master, answer)
    done = answered and shows(session, b"Coil DC resistance")
    if not done:
        os.kill(session.pid, signal.SIGKILL)
    session.exit_code()
    text = re.sub(rb"\x1b\[[0-9;?]*[A-Za-z]|\x1b.|[\r\n]", b"", session.shown_to_end())
    if not done or b"Number of turns............. 269" not in text:
        failures.append("SIGTSTP at poll %d: %r" % (n, text[-160:]))
if failures:
    sys.exit("FAIL " + "; ".join(failures))
print("ok   8 discarded stops, every run the typical run")
EOF

#!/usr/bin/env bash
# A pause (Ctrl+S) that comes within the search's first frame, 2 ms after
# the last answer's Enter, on a pseudo-terminal of the test's own: while
# paused, the terminal shows what was printed before the pause, the answer,
# "calculating" and its dots (the frame is sent before the wait). A key
# then ends the pause and the run goes on to its end. (tmux cannot time
# two keys a few milliseconds apart; tmux.pause_break checks the rest.)
# Exit codes: 0 passed, 1 failed, 77 skipped.
source "$(dirname "$0")/process_common.bash"

if [ -n "${ZEPRA_EMULATOR:-}" ]; then
  echo "SKIP: key timing under an emulator"
  exit 77
fi
if ! command -v python3 >/dev/null; then
  echo "SKIP: no python3"
  exit 77
fi

PYTHONPATH="$(dirname "$0")" python3 - "$program" <<'PY'
import fcntl, os, re, struct, sys, termios, time
from pty_session import PtySession

run = PtySession([sys.argv[1]])
fcntl.ioctl(run.master, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
for question, answer in ((rb"\(mH\)\?", b"1E30\r"), (rb"wire in mm\?", b"2540\r"), (rb"form in mm\?", None)):
    run.wait_for(question)
    if answer:
        os.write(run.master, answer)
os.write(run.master, b"1\r")
time.sleep(0.002)
os.write(run.master, b"\x13")
# The paused screen, looked at until the search's word and a dot are there
# (a loaded machine may take a while to start the search), for 20 s at most.
shown_text = lambda: re.sub(rb"\x1b(\[[0-9;?]*.|.)|[\r\n]", b"", run.shown())
end = time.time() + 20
while not re.search(rb"calculating\.", shown_text()) and time.time() < end:
    time.sleep(0.02)
text = shown_text()
os.write(run.master, b"q")
code = run.exit_code()
if not re.search(rb"calculating\.", text):
    sys.exit("FAIL while paused the terminal shows: %r" % text[-200:])
if code != 0:
    sys.exit("FAIL exit code %d" % code)
print("ok   paused within the first frame, the screen shows the search")
PY

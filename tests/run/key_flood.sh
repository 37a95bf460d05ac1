#!/usr/bin/env bash
# Keys poured into the terminal during a long search (a large paste by
# accident): the program holds a bounded type-ahead and leaves the rest to
# the kernel, so its memory stays flat whatever arrives; the break still
# ends the search, and the run ends with exit code 0.
#
# The program runs on a pseudo-terminal of the test's own (python3's pty):
# the answers 0, 2.54e9, 20 start a search of some seconds, then keys are
# written to the terminal for two seconds, as fast as it takes them, while
# the program's resident size is read from /proc. Exit codes: 0 passed,
# 1 failed, 77 skipped.
source "$(dirname "$0")/process_common.bash"

if [ -n "${ZEPRA_EMULATOR:-}" ]; then
  echo "SKIP: the flood's timing under an emulator"
  exit 77
fi
if ! command -v python3 >/dev/null; then
  echo "SKIP: no python3"
  exit 77
fi

PYTHONPATH="$(dirname "$0")" python3 - "$program" <<'EOF'
import errno, fcntl, os, re, signal, struct, sys, termios, time
from pty_session import PtySession

run = PtySession([sys.argv[1]])
pid, master = run.pid, run.master
fcntl.ioctl(master, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))

def wait_for(text, seconds=20):
    run.wait_for(re.escape(text), seconds)

def rss_kib():
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0

wait_for(b"(mH)?")
os.write(master, b"0\r")
wait_for(b"wire")
os.write(master, b"2.54e9\r")
wait_for(b"form")
os.write(master, b"20\r")
wait_for(b"calculating")
time.sleep(0.2)

before = rss_kib()
most = before
poured = 0
flags = fcntl.fcntl(master, fcntl.F_GETFL)
fcntl.fcntl(master, fcntl.F_SETFL, flags | os.O_NONBLOCK)
block = b"a" * 4096
end = time.time() + 2.0
while time.time() < end:
    try:
        poured += os.write(master, block)
    except OSError as e:
        if e.errno != errno.EAGAIN:
            raise
        time.sleep(0.001)
    most = max(most, rss_kib())
fcntl.fcntl(master, fcntl.F_SETFL, flags)
ended_early = b"Overall" in run.shown()
if ended_early:
    sys.exit("FAIL the search ended during the flood")

os.kill(pid, signal.SIGINT)
wait_for(b"Hit any key to return to system")
time.sleep(0.3)
os.write(master, b"q")
code = run.exit_code()

print("poured %d bytes; resident %d KiB before, %d KiB at most" % (poured, before, most))
# The report may wrap at the row's end, right after the dots: the text is
# read with the escape sequences and line ends taken out.
text = re.sub(rb"\x1b(\[[0-9;?]*.|.)|[\r\n\b]", b"", run.shown())
broke = b"*Break*" in text
failures = []
if most - before > 4096:
    failures.append("the resident size grew by %d KiB" % (most - before))
if not broke:
    failures.append("no *Break*")
if code != 0:
    failures.append("exit code %d" % code)
if failures:
    sys.exit("FAIL " + "; ".join(failures))
print("ok   memory flat under a key flood, the break still ends the search")
EOF

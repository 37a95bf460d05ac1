#!/usr/bin/env bash
# The keyboard lost through a read error rather than an end of file: the
# program in a background process group of its terminal that has become
# orphaned (its parent left, and no process of the session is its parent
# any more), where a read of the terminal fails with EIO instead of
# stopping the process. A key typed makes the terminal readable; the read
# fails, and the run ends as at the end of its input, with exit code 0.
#
# The program runs on a pseudo-terminal of the test's own (python3's pty):
# its session leader stays in the foreground; the program's group is
# orphaned by its parent's exit, and this script, outside the session,
# becomes its parent (a child subreaper) to see how it ends. Exit codes: 0
# passed, 1 failed, 77 skipped.
source "$(dirname "$0")/process_common.bash"

if ! command -v python3 >/dev/null; then
  echo "SKIP: no python3"
  exit 77
fi

python3 - "$program" <<'PY'
import atexit, ctypes, os, pty, select, shlex, signal, sys, time

command = shlex.split(os.environ.get("ZEPRA_EMULATOR", "")) + [sys.argv[1]]
PR_SET_CHILD_SUBREAPER = 36
if ctypes.CDLL(None, use_errno=True).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
    print("SKIP: no child subreaper")
    sys.exit(77)

started_r, started_w = os.pipe()
leader, master = pty.fork()
if leader == 0:
    os.close(started_r)
    if os.fork() == 0:
        middle = os.getpid()
        os.setpgid(0, 0)
        if os.fork() == 0:
            while os.getppid() == middle:  # until the group is orphaned
                time.sleep(0.01)
            os.write(started_w, b"%d\n" % os.getpid())
            os.close(started_w)
            os.environ["TERM"] = "xterm"
            os.execvp(command[0], command)
        os._exit(0)
    os.close(started_w)
    os.wait()
    time.sleep(600)  # holds the session and stays in the foreground
    os._exit(0)
os.close(started_w)
started = os.read(started_r, 64).strip()
program = int(started) if started.isdigit() else 0

shown = bytearray()
def read_for(seconds, done=lambda: False):
    end = time.time() + seconds
    while time.time() < end and not done():
        if select.select([master], [], [], 0.05)[0]:
            try:
                shown.extend(os.read(master, 4096))
            except OSError:
                return

# At the end, however it comes, the test's own processes that are still
# there are ended.
def end_own_processes():
    for pid in (program, leader):
        if pid <= 0:
            continue
        try:
            os.kill(pid, signal.SIGKILL)
            os.waitpid(pid, 0)
        except OSError:
            pass
atexit.register(end_own_processes)

def finish(message, code):
    print(message)
    sys.exit(code)

if program <= 1:
    finish("FAIL the program did not start", 1)
read_for(30, lambda: b"(mH)?" in shown)
if b"(mH)?" not in shown:
    finish("FAIL no prompt: %r" % bytes(shown), 1)
os.write(master, b"1\r")

# However loaded the machine, an ending comes within seconds; a program
# that reads on after the error never ends.
status = None
end = time.time() + 30
while time.time() < end:
    try:
        pid, result = os.waitpid(program, os.WNOHANG)
    except ChildProcessError:
        finish("FAIL the program is not a child of the test", 1)
    if pid == program:
        status = result
        break
    read_for(0.05)
if status is None:
    finish("FAIL the program did not end after the read error; it shows %r" % bytes(shown[-200:]), 1)
read_for(0.2)
program = 0  # ended and reaped
code = os.waitstatus_to_exitcode(status)
text = bytes(shown)
failures = []
if code != 0:
    failures.append("exit code %d" % code)
for expected in (b"Input past end of file", b"Hit any key to return to system"):
    if expected not in text:
        failures.append("no %r" % expected.decode())
if failures:
    finish("FAIL " + "; ".join(failures) + ": %r" % text[-300:], 1)
finish("ok   a read error of the terminal ends the input", 0)
PY

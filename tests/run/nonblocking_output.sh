#!/usr/bin/env bash
# Output and input whose open file description is non-blocking (another
# program left O_NONBLOCK on it, which a shared terminal or pipe keeps):
# a write that finds no room waits for it, a read that finds nothing waits
# for input, and nothing is lost.
#   a pipe: standard output a non-blocking pipe whose reader sleeps a
#     second before it reads; the long search (1E30, 2540, 1: half a
#     megabyte of dots) arrives byte for byte as through a blocking pipe;
#   an input pipe: non-blocking, its answers coming after 0.3 s; the run
#     is the typical run, not "Input past end of file";
#   a terminal: the pseudo-terminal non-blocking, read only after a second
#     and then slowly; the whole search shows, "ERROR - turns count larger
#     than 10000" and the key request, and the end puts the cursor,
#     auto-wrap and the scroll region back.
# Exit codes: 0 passed, 1 failed, 77 skipped.
source "$(dirname "$0")/process_common.bash"

if ! command -v python3 >/dev/null; then
  echo "SKIP: no python3"
  exit 77
fi

printf '1E30\r\n2540\r\n1\r\n' | ${ZEPRA_EMULATOR:-} "$program" > "$work/blocking.out"

PYTHONPATH="$(dirname "$0")" python3 - "$program" "$work/blocking.out" "${ZEPRA_EMULATOR:-}" <<'EOF'
import fcntl, os, pty, select, struct, subprocess, sys, termios, time

program, blocking_out, emulator = sys.argv[1], sys.argv[2], sys.argv[3].split()
argv = emulator + [program]
failures = []

def nonblocking(fd):
    fcntl.fcntl(fd, fcntl.F_SETFL, fcntl.fcntl(fd, fcntl.F_GETFL) | os.O_NONBLOCK)

def read_all(fd):
    data = bytearray()
    while True:
        block = os.read(fd, 65536)
        if not block:
            return bytes(data)
        data.extend(block)

# The pipe: the program's output finds the pipe full within a frame.
read_end, write_end = os.pipe()
nonblocking(write_end)
run = subprocess.Popen(argv, stdin=subprocess.PIPE, stdout=write_end, stderr=subprocess.DEVNULL)
os.close(write_end)
run.stdin.write(b"1E30\r\n2540\r\n1\r\n")
run.stdin.close()
time.sleep(1)
out = read_all(read_end)
run.wait()
wanted = open(blocking_out, "rb").read()
if out != wanted:
    failures.append("through a non-blocking pipe %d bytes of %d arrived (exit %d)"
                    % (len(out), len(wanted), run.returncode))
else:
    print("ok   a non-blocking output pipe gets all %d bytes" % len(out))

# The input pipe: the first read finds it empty.
read_end, write_end = os.pipe()
nonblocking(read_end)
run = subprocess.Popen(argv, stdin=read_end, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
os.close(read_end)
time.sleep(0.3)
try:
    os.write(write_end, b"1\r\n0.5\r\n20\r\n")
except BrokenPipeError:  # the program has ended already
    pass
os.close(write_end)
out = run.stdout.read()
run.wait()
if b"Number of turns............. 269" not in out:
    failures.append("a non-blocking input pipe: %r" % out[-120:])
else:
    print("ok   a non-blocking input pipe is waited for")

# The terminal.
pid, master = pty.fork()
if pid == 0:
    os.environ["TERM"] = "xterm"
    nonblocking(1)  # descriptors 0, 1 and 2 share the one description
    os.execvp(argv[0], argv)
fcntl.ioctl(master, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
shown = bytearray()

# Reads until the terminal closes: slowly, a kilobyte at a time.
def drain_to_end(seconds):
    end = time.time() + seconds
    while time.time() < end:
        ready, _, _ = select.select([master], [], [], 0.05)
        if ready:
            try:
                block = os.read(master, 1024)
            except OSError:  # EIO: the program has ended
                return
            if not block:
                return
            shown.extend(block)
            time.sleep(0.0005)

def wait_for(text, seconds=20):
    end = time.time() + seconds
    while text not in shown and time.time() < end:
        ready, _, _ = select.select([master], [], [], 0.05)
        if ready:
            shown.extend(os.read(master, 1024))

wait_for(b"(mH)?")
for answer, question in ((b"1E30\r", b"wire"), (b"2540\r", b"form"), (b"1\r", None)):
    os.write(master, answer)
    if question:
        wait_for(question)
time.sleep(1)
drain_to_end(60)
_, status = os.waitpid(pid, 0)
report = bytes(shown).rfind(b"ERROR - turns count larger than 10000")
rest = bytes(shown)[report:]
if report < 0:
    failures.append("a non-blocking terminal: %d bytes, no turn-limit report" % len(shown))
elif not all(reset in rest for reset in (b"\x1b[r", b"\x1b[?7h", b"\x1b[?25h", b"\x1b[?2004l")):
    failures.append("a non-blocking terminal: the end's reset is missing: %r" % rest)
elif os.waitstatus_to_exitcode(status) != 0:
    failures.append("a non-blocking terminal: exit %d" % os.waitstatus_to_exitcode(status))
else:
    print("ok   a non-blocking terminal shows all %d bytes and is put back" % len(shown))

if failures:
    sys.exit("FAIL " + "; ".join(failures))
EOF

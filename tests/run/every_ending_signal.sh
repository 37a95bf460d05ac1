#!/usr/bin/env bash
# Every signal whose default action ends a process, as this system's kernel
# acts on it (not as the program lists them): the program, typing an answer
# on a pseudo-terminal, dies by the signal with the terminal put back: its
# mode as found, bracketed paste off, auto-wrap on, the cursor shown and the
# scroll region the whole screen.
#
# The list: each signal of bash's `kill -l` is raised in a child of the test with
# its default action; those that end the child by the signal are the ending
# ones (those that stop it, or leave it running, are not). SIGKILL cannot
# be caught, nor the signals the C library keeps for itself; SIGINT (the
# break), SIGIO (typed keys), SIGPIPE and SIGXFSZ (a write that fails) have
# their own tests. Where the program runs under a sanitizer, its faults (SIGSEGV,
# SIGBUS, SIGILL, SIGFPE) are the sanitizer's to report.
# Exit codes: 0 passed, 1 failed, 77 skipped.
source "$(dirname "$0")/process_common.bash"

if [ -n "${ZEPRA_EMULATOR:-}" ]; then
  echo "SKIP: signal timing under an emulator"
  exit 77
fi
if ! command -v python3 >/dev/null; then
  echo "SKIP: no python3"
  exit 77
fi
sanitized=0
grep -q -a __asan_init "$program" && sanitized=1

python3 - "$program" "$sanitized" "$work" <<'EOF'
import os, pty, re, select, signal, subprocess, sys, termios, time

program, sanitized, work = sys.argv[1], sys.argv[2] == "1", sys.argv[3]

def ends_by_default(number):
    child = os.fork()
    if child == 0:
        try:
            if number != signal.SIGSTOP:  # which has no other action
                signal.signal(number, signal.SIG_DFL)
            signal.pthread_sigmask(signal.SIG_UNBLOCK, [number])
            os.kill(os.getpid(), number)
            time.sleep(0.05)
        finally:
            os._exit(0)
    _, status = os.waitpid(child, os.WUNTRACED)
    if os.WIFSTOPPED(status):
        os.kill(child, signal.SIGKILL)
        os.waitpid(child, 0)
        return False
    return os.WIFSIGNALED(status) and os.WTERMSIG(status) == number

# bash's `kill -l`: "1) SIGHUP	2) SIGINT ...", every signal the system has.
table = subprocess.run(["bash", "-c", "kill -l"], capture_output=True, text=True).stdout
numbers = []
for number in (int(n) for n in re.findall(r"(\d+)\) SIG", table)):
    # 0 is no signal; those between the classic ones and SIGRTMIN the C
    # library keeps for itself, and no program can catch them.
    if number in (0, signal.SIGKILL) or number in numbers or 31 < number < signal.SIGRTMIN:
        continue
    # The program's own uses: SIGINT is the break, SIGIO tells of typed
    # keys; SIGPIPE and SIGXFSZ make a write fail instead.
    if number in (signal.SIGINT, signal.SIGIO, signal.SIGPIPE, signal.SIGXFSZ):
        continue
    if sanitized and number in (signal.SIGSEGV, signal.SIGBUS, signal.SIGILL, signal.SIGFPE):
        continue
    if ends_by_default(number):
        numbers.append(number)
if signal.SIGTRAP not in numbers:
    sys.exit("FAIL the system's table has no ending SIGTRAP: %r" % numbers)

# The mode a fresh terminal has, as the program finds it.
master, slave = pty.openpty()
found = termios.tcgetattr(slave)
os.close(master)
os.close(slave)

failures = []
for number in numbers:
    pid, master = pty.fork()
    if pid == 0:
        os.environ["TERM"] = "xterm"
        os.execv(program, [program])
    shown = bytearray()
    def read_some(seconds):
        ready, _, _ = select.select([master], [], [], seconds)
        if not ready:
            return False
        try:
            block = os.read(master, 65536)
        except OSError:
            return False
        shown.extend(block)
        return bool(block)
    end = time.time() + 20
    while b"(mH)?" not in shown and time.time() < end:
        read_some(0.05)
    os.write(master, b"12")
    while not shown.endswith(b"12") and time.time() < end:
        read_some(0.05)
    after_typing = termios.tcgetattr(master)
    os.kill(pid, number)
    while read_some(2):
        pass
    for _ in range(100):
        done, status = os.waitpid(pid, os.WNOHANG)
        if done:
            break
        time.sleep(0.02)
    else:
        os.kill(pid, signal.SIGKILL)
        _, status = os.waitpid(pid, 0)
    left = termios.tcgetattr(master)
    os.close(master)
    name = signal.Signals(number).name if number in signal.Signals._value2member_map_ else str(number)
    tail = bytes(shown[shown.rfind(b"12"):])
    problems = []
    if not (os.WIFSIGNALED(status) and os.WTERMSIG(status) == number):
        problems.append("status %d" % status)
    if after_typing == found:
        problems.append("the mode was never raw")
    if left != found:
        problems.append("the mode is left changed")
    for reset, what in ((b"\x1b[r", "scroll region"), (b"\x1b[?7h", "auto-wrap"),
                        (b"\x1b[?25h", "cursor"), (b"\x1b[?2004l", "bracketed paste")):
        if reset not in tail:
            problems.append(what + " not put back")
    if problems:
        failures.append("%s: %s" % (name, ", ".join(problems)))
print("%d ending signals: %s" % (len(numbers), " ".join(
    signal.Signals(n).name if n in signal.Signals._value2member_map_ else str(n) for n in numbers)))
if failures:
    sys.exit("FAIL " + "; ".join(failures))
print("ok   every ending signal puts the terminal back")
EOF

#!/usr/bin/env python3
"""The break's reaction time during a long search on a pseudo-terminal: from
the write of the Ctrl+C byte to the arrival of "*Break*".

Each run starts the program on an 80x25 pseudo-terminal of its own (as its
controlling terminal), answers 0 mH, a wire of WIRE mm and a 1 mm form (a
search of several seconds), waits until the progress dots have gone on for
a while, types Ctrl+C and times the bytes until "*Break*" has arrived
whole (escape sequences and line ends taken out, since it may wrap at the
row's end). Prints the fastest, the median and the slowest of RUNS runs.

usage: bench/break_reaction.py PROGRAM [RUNS] [WIRE]
  defaults: 20 runs, wire 2.54E7
"""
import fcntl
import os
import pty
import re
import select
import signal
import statistics
import struct
import sys
import termios
import time


# Escape sequences and line ends: the report may wrap at the row's end.
LAYOUT = re.compile(rb"\x1b\[[0-9;?]*[ -/]*[@-~]|\x1b[@-Z\\-_78]|[\r\n]")


def read_until(fd, wanted, limit_s):
    data = b""
    end = time.monotonic() + limit_s
    while wanted not in LAYOUT.sub(b"", data[-4096:]):
        left = end - time.monotonic()
        if left <= 0:
            return data, None
        ready, _, _ = select.select([fd], [], [], left)
        if not ready:
            continue
        try:
            chunk = os.read(fd, 65536)
        except OSError:
            return data, None
        if not chunk:
            return data, None
        data += chunk
    return data, time.monotonic()


def one_run(program, wire):
    pid, fd = pty.fork()
    if pid == 0:
        # Python ignores these; the program gets the defaults a shell gives.
        for number in (signal.SIGPIPE, signal.SIGXFSZ):
            signal.signal(number, signal.SIG_DFL)
        os.execv(program, [program])
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    try:
        for answer, prompt in ((b"0", b"(mH)? "), (wire.encode(), b"mm? "), (b"1", b"mm? ")):
            _, at = read_until(fd, prompt, 10)
            if at is None:
                raise RuntimeError("no prompt " + prompt.decode())
            os.write(fd, answer + b"\r")
        # The dots go: the search is under way; let it run a little.
        _, at = read_until(fd, b"..........", 10)
        if at is None:
            raise RuntimeError("no progress dots")
        read_until(fd, b"\x00never", 0.3)
        start = time.monotonic()
        os.write(fd, b"\x03")
        data, at = read_until(fd, b"*Break*", 10)
        if at is None:
            raise RuntimeError("no *Break* after Ctrl+C: " + repr(data[-200:]))
        return (at - start) * 1000.0
    finally:
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        os.waitpid(pid, 0)
        os.close(fd)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    program = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    wire = sys.argv[3] if len(sys.argv) > 3 else "2.54E7"
    times = sorted(one_run(program, wire) for _ in range(runs))
    print("break reaction, Ctrl+C to *Break* during a search (%d runs): "
          "fastest %.2f ms, median %.2f ms, slowest %.2f ms"
          % (runs, times[0], statistics.median(times), times[-1]))


if __name__ == "__main__":
    main()

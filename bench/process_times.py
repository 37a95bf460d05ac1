#!/usr/bin/env python3
"""Whole-process times of zepra, side by side in one run (bench/figures.sh).

  process_times.py terminal PROGRAM MH MM MM
      The same answers given on an 80x25 pseudo-terminal (each typed once
      its question is shown, the output read as fast as it comes) and
      redirected from a file: the best of three wall times of each, from
      the last answer (on the terminal) or the start (redirected) to the
      end, and their ratio.

  process_times.py start-up PROGRAM BASELINE [RUNS]
      The typical run (1, 0.5, 20) redirected beside BASELINE (a C program
      that returns 0) run with no input: the median wall time of each over
      RUNS runs, taken in turn, and their ratio.
"""

import fcntl
import os
import pty
import select
import statistics
import struct
import subprocess
import sys
import termios
import time


def terminal_seconds(program, answers):
    pid, master = pty.fork()
    if pid == 0:
        os.environ["TERM"] = "xterm"
        os.execv(program, [program])
    fcntl.ioctl(master, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    shown = bytearray()
    prompts = [b"(mH)?", b"wire", b"form"]
    start = None
    while True:
        ready, _, _ = select.select([master], [], [], 1.0)
        if not ready:
            continue
        try:
            block = os.read(master, 1 << 16)
        except OSError:  # the program has ended and closed the terminal
            break
        if not block:
            break
        if not prompts:
            continue  # the search's output is only read
        shown.extend(block)
        if prompts[0] in shown:
            prompts.pop(0)
            os.write(master, answers.pop(0).encode() + b"\r")
            shown.clear()
            if not prompts:
                start = time.perf_counter()
    os.waitpid(pid, 0)
    end = time.perf_counter()
    os.close(master)
    return end - start


def redirected_seconds(program, answers):
    data = "".join(answer + "\n" for answer in answers).encode()
    start = time.perf_counter()
    subprocess.run([program], input=data, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=False)
    return time.perf_counter() - start


def terminal(program, answers):
    on_terminal = min(terminal_seconds(program, list(answers)) for _ in range(3))
    redirected = min(redirected_seconds(program, answers) for _ in range(3))
    print("answers %s: terminal %.3f s, redirected %.3f s, ratio %.2f"
          % (" ".join(answers), on_terminal, redirected, on_terminal / redirected))


def start_up(program, baseline, runs):
    typical = b"1\n0.5\n20\n"
    times = {program: [], baseline: []}
    with open(os.devnull, "wb") as null:
        for _ in range(runs):
            for command, data in ((program, typical), (baseline, b"")):
                start = time.perf_counter()
                subprocess.run([command], input=data, stdout=null, stderr=null, check=False)
                times[command].append(time.perf_counter() - start)
    ours = statistics.median(times[program])
    theirs = statistics.median(times[baseline])
    print("start-up (%s): typical run %.3f ms, C return 0 %.3f ms, ratio %.2f"
          % (program, ours * 1e3, theirs * 1e3, ours / theirs))


def main():
    if len(sys.argv) == 6 and sys.argv[1] == "terminal":
        terminal(sys.argv[2], sys.argv[3:6])
    elif len(sys.argv) in (4, 5) and sys.argv[1] == "start-up":
        start_up(sys.argv[2], sys.argv[3], int(sys.argv[4]) if len(sys.argv) == 5 else 500)
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()

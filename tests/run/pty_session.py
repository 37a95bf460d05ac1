"""A program on a pseudo-terminal of the test's own, for the checks that
type on a terminal: everything it shows is collected by a thread, and the
test waits for a text to appear."""
import os
import pty
import re
import resource
import subprocess
import sys
import threading
import time


class PtySession:
    def __init__(self, argv):
        self.pid, self.master = pty.fork()
        if self.pid == 0:
            os.environ["TERM"] = "xterm"
            os.execvp(argv[0], argv)
        self._shown = bytearray()
        self._lock = threading.Lock()
        self._drainer = threading.Thread(target=self._drain, daemon=True)
        self._drainer.start()

    def _drain(self):
        while True:
            try:
                block = os.read(self.master, 65536)
            except BlockingIOError:  # while a test writes without blocking
                time.sleep(0.001)
                continue
            except OSError:
                return
            if not block:
                return
            with self._lock:
                self._shown.extend(block)

    def shown(self):
        with self._lock:
            return bytes(self._shown)

    def type(self, keys):
        return os.write(self.master, keys)

    # The first match of the bytes pattern in what was shown, or the test
    # fails once `seconds` have passed.
    def wait_for(self, pattern, seconds=20):
        end = time.time() + seconds
        while time.time() < end:
            found = re.search(pattern, self.shown())
            if found:
                return found
            time.sleep(0.02)
        sys.exit("FAIL %r did not appear" % pattern)

    def exit_code(self):
        _, status = os.waitpid(self.pid, 0)
        return os.waitstatus_to_exitcode(status)

    # Once the program has ended: everything it showed, up to its last byte
    # (the terminal's end is read).
    def shown_to_end(self, seconds=10):
        self._drainer.join(seconds)
        return self.shown()


# The wire diameter (mm) of a search that takes about `seconds` of
# processor time in this build with the answers 0 mH and 20 mm, or the
# longest search there is where that is shorter. Builds differ some fifty
# times in the search's speed: a redirected run of 0.2 s or more of
# processor time is timed, and the search grows in proportion to the wire.
# Processor time, since a loaded machine stretches the wall clock unevenly.
# Only the input is chosen by time; nothing is checked against a time.
def children_cpu_ms():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return (usage.ru_utime + usage.ru_stime) * 1000


def search_wire(command, seconds):
    wire = 2540000
    while True:
        start = children_cpu_ms()
        subprocess.run(command, input=b"0\r\n%d\r\n20\r\n" % wire,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        ms = children_cpu_ms() - start
        if ms >= 200 or wire >= 2540000000:
            break
        wire *= 10
    return int(wire * seconds * 1000 / max(ms, 1))

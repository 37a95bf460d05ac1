"""A program on a pseudo-terminal of the test's own, for the checks that
type on a terminal: everything it shows is collected by a thread, and the
test waits for a text to appear."""
import os
import pty
import re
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
        threading.Thread(target=self._drain, daemon=True).start()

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

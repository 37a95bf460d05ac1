"""zepra-table on a pseudo-terminal: the aligned table when standard output
is the terminal; with standard error on it, the progress line
of a sweep that lasts over a second, none when standard error is not a
terminal, and Ctrl+C in the middle of a sweep: whole rows in order, the
output ending on a row boundary, the count of rows done, exit code 130.

Usage: terminal_sweep.py ZEPRA ZEPRA_TABLE (zepra times the rows' search)."""
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "run"))
from pty_session import PtySession, search_wire  # noqa: E402

zepra, table = sys.argv[1], sys.argv[2]
# Rows of about a tenth of a second each in this build.
wire = search_wire([zepra], 0.1)
work = tempfile.mkdtemp()
out = os.path.join(work, "out.csv")
failed = False


def fail(text):
    global failed
    print("FAIL " + text)
    failed = True


def sweep(rows, jobs):
    return [table, "-j", str(jobs), "-L", "0", "-w", str(wire), "-f", "1..%d:1" % rows]


def on_terminal(arguments):
    # Standard error (and input) on the terminal, the rows to a file.
    return PtySession(["sh", "-c", 'exec "$@" >"%s"' % out, "sh"] + arguments)


def rows_written():
    with open(out, "rb") as file:
        return file.read()


# On a terminal the rows come as the aligned table.
session = PtySession([table, "-L", "1", "-w", "0.5", "-f", "20"])
session.wait_for(rb"target_mh  wire_mm  form_mm  layers turns .*\r\n"
                 rb"1          0\.5      20            6   269 .* 1\.706919 designed\r\n")
if session.exit_code() != 0:
    fail("the table on a terminal: exit code not 0")

# The progress line: rows done, rows in all, time left; cleared at the end.
session = on_terminal(sweep(30, 1))
session.wait_for(rb"\r\d+ of 30 rows, \d+ s left")
code = session.exit_code()
if code != 0:
    fail("progress: exit code %d" % code)
if rows_written().count(b"\r\n") != 31:
    fail("progress: %d rows written" % rows_written().count(b"\r\n"))
# The last bytes may reach the reading thread after the exit.
session.wait_for(rb"\r +\r\Z", 10)

# None when standard error is not a terminal.
run = subprocess.run(sweep(15, 1), stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
if run.returncode != 0 or run.stderr != b"":
    fail("no terminal: exit code %d, standard error %r" % (run.returncode, run.stderr[:200]))

# Ctrl+C mid-sweep.
session = on_terminal(sweep(400, 2))
session.wait_for(rb"\r([4-9]|\d\d+) of 400 rows")
session.type(b"\x03")
code = session.exit_code()
written = rows_written()
stopped = session.wait_for(rb"stopped by Ctrl\+C after (\d+) of 400 rows", 10)
if code != 130:
    fail("Ctrl+C: exit code %d" % code)
if not stopped:
    fail("Ctrl+C: no count of rows done: %r" % session.shown()[-200:])
if not written.endswith(b"\r\n"):
    fail("Ctrl+C: the output ends inside a row: %r" % written[-80:])
rows = written.split(b"\r\n")[1:-1]
if stopped and len(rows) != int(stopped.group(1)):
    fail("Ctrl+C: %d rows written, %s said" % (len(rows), stopped.group(1).decode()))
for index, row in enumerate(rows):
    fields = row.split(b",")
    if len(fields) != 15 or fields[2] != b"%d" % (index + 1):
        fail("Ctrl+C: row %d is %r" % (index + 1, row))
        break
if len(rows) >= 400:
    fail("Ctrl+C: the sweep was not stopped")

if not failed:
    print("ok   progress line, none without a terminal, Ctrl+C after %d rows" % len(rows))
sys.exit(1 if failed else 0)

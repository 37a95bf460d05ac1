#!/usr/bin/env bash
# The Russian edition on a terminal whose locale has no Cyrillic letters:
# after the run, two lines on standard error say why the letters showed as
# "?" and name a locale that shows them. Only then: not in a locale whose
# character set has the letters (UTF-8 or a Cyrillic 8-bit set, installed
# or not), not when standard error or the output is redirected, never for
# the English edition. The program runs on a pseudo-terminal of the
# test's own (python3's pty), its answers from a file.
# Exit codes: 0 passed, 1 failed, 77 skipped.
source "$(dirname "$0")/process_common.bash"

if ! command -v python3 >/dev/null; then
  echo "SKIP: no python3"
  exit 77
fi
printf '1\n0.5\n20\n' >"$work/answers"

PYTHONPATH="$(dirname "$0")" python3 - "$1" "$work" <<'PY'
import os, shlex, sys
from pty_session import PtySession

programs, work = sys.argv[1], sys.argv[2]
answers, errors = os.path.join(work, "answers"), os.path.join(work, "errors")
emulator = os.environ.get("ZEPRA_EMULATOR", "")
hint = (b"zepra-ru: the Cyrillic letters show as ? in the character set %s;\r\n"
        b"zepra-ru: a UTF-8 locale shows them, such as LC_ALL=C.UTF-8 zepra-ru\r\n")
# (program, locale, redirections after the input's, the hint's character set or None)
cases = [
    ("zepra-ru", "C", "", b"ANSI_X3.4-1968"),
    ("zepra-ru", "en_US.ISO-8859-1", "", b"ISO-8859-1"),
    ("zepra-ru", "C.UTF-8", "", None),
    ("zepra-ru", "ru_RU.KOI8-R", "", None),
    ("zepra-ru", "ru_RU.CP1251", "", None),
    ("zepra-ru", "C", "2>" + errors, None),
    ("zepra-ru", "C", ">/dev/null", None),
    ("zepra", "C", "", None),
]
failures = []
for program, locale, redirections, charset in cases:
    command = "LC_ALL=%s %s %s <%s %s; echo END" % (
        locale, emulator, shlex.quote(os.path.join(programs, program)), shlex.quote(answers),
        redirections)
    run = PtySession(["sh", "-c", command])
    run.wait_for(rb"END", 60)
    shown = run.shown()
    label = "%s under LC_ALL=%s %s" % (program, locale, redirections)
    if run.exit_code() != 0:
        failures.append(label + ": exit code")
    if redirections != ">/dev/null" and b"1.706919" not in shown:
        failures.append(label + ": no report")
    if redirections.startswith("2>") and os.path.getsize(errors) != 0:
        failures.append(label + ": standard error holds %r" % open(errors, "rb").read())
    # A build whose C library cannot convert to an 8-bit Cyrillic set (the
    # cross build's, under its emulator) shows the letters as "?" there too,
    # and then the hint is right.
    if charset is None and "." in locale and b"????" in shown:
        charset = locale.split(".", 1)[1].encode()
    if charset is None:
        if b"zepra-ru:" in shown:
            failures.append(label + ": a hint")
    elif not shown.endswith(hint % charset + b"END\r\n"):
        failures.append(label + ": not the hint at the end: %r" % shown[-200:])
if failures:
    sys.exit("FAIL " + "; ".join(failures))
print("ok   the locale hint, in %d cases" % len(cases))
PY

# Sourced by the checks that start the program themselves, to see how the
# process meets its surroundings (not a test of its own: not *.sh). Sets
# program (zepra in the folder that is the scripts' argument), cases, detach
# (setsid -w where there is one: no controlling terminal, so that the
# program leaves the terminal running the tests alone), work (a folder
# removed at exit) and failed.
# ZEPRA_EMULATOR, when set, is the command that runs the programs (a cross build).
set -u
program=$1/zepra
cases="$(cd "$(dirname "${BASH_SOURCE[0]}")/cases" && pwd)"
detach=()
command -v setsid >/dev/null && detach=(setsid -w)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

# skip_unless_traceable: for the checks that inject signals with strace on a
# pseudo-terminal driven from python3 (exits 77 where that cannot be done).
# LeakSanitizer cannot work in a process that strace traces.
skip_unless_traceable() {
  export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
  if [ -n "${ZEPRA_EMULATOR:-}" ]; then
    echo "SKIP: signal timing under an emulator"
    exit 77
  fi
  if ! command -v python3 >/dev/null || ! command -v strace >/dev/null; then
    echo "SKIP: no python3 or no strace"
    exit 77
  fi
  if ! strace -qq -o /dev/null true 2>/dev/null; then
    echo "SKIP: strace cannot trace here"
    exit 77
  fi
}

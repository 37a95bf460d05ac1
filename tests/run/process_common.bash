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

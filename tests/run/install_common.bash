# Sourced by the install_*.sh checks (not a test of its own: not *.sh).
# Sets programs (the folder of the built programs, the scripts' argument),
# build (its parent, the build folder), source_root, cases, version (the
# project's), utf8_locale, tmp (a folder removed at exit) and failed; gives
# fail and run.
set -u
programs=$(cd "$1" && pwd)
build=$(dirname "$programs")
source_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cases=$source_root/tests/run/cases
failed=0
fail() { echo "FAIL $*"; failed=1; }

# Runs a built program. Without a controlling terminal it leaves the terminal
# running the tests alone (the programs clear the screen they find).
# ZEPRA_EMULATOR, when set, is the command that runs the programs (a cross
# build).
detached=()
if command -v setsid >/dev/null; then detached=(setsid -w); fi
run() { "${detached[@]}" ${ZEPRA_EMULATOR:-} "$@"; }

# A UTF-8 locale for formatting the manual pages.
utf8_locale=C.UTF-8
if ! locale -a 2>/dev/null | grep -qi '^c\.utf-\?8$'; then utf8_locale=en_US.UTF-8; fi

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt" 2>/dev/null)

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

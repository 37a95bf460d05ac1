#!/usr/bin/env bash
# The README's steps for the Debian package, as a newcomer follows them on a
# fresh clone: its one command (the row that starts with
# "bash tools/setup --package") run as written in a copy of the source tree
# without any build folder. It must leave build/package/zepra_<version>_<arch>.deb
# holding the two programs, and the programs extracted from it must run.
# tools/setup installs nothing here when the machine has what it names;
# without dpkg-dev or file (it would install them) the test is skipped.
# Argument: the source tree. Exit codes: 0 passed, 1 failed, 77 skipped.
set -u
source_root=$(cd "$1" && pwd)
for package in dpkg-dev file cmake ninja-build g++; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    echo "SKIP: $package is not installed (tools/setup --package would install it)"
    exit 77
  fi
done
steps=$(sed -n 's/^    \(bash tools\/setup --package .*\)$/\1/p' "$source_root/README.md")
[ "$(printf '%s\n' "$steps" | grep -c .)" = 1 ] || { echo "FAIL: no single package command in README.md"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The tree as a clone has it: the files git knows, or, outside a checkout,
# everything but the build folders.
mkdir "$work/zepra"
if git -C "$source_root" rev-parse --show-toplevel >/dev/null 2>&1; then
  (cd "$source_root" && git ls-files -z --cached --others --exclude-standard |
    xargs -0 cp --parents -t "$work/zepra" 2>/dev/null)
else
  (cd "$source_root" && tar --exclude=./build -cf - .) | tar -xf - -C "$work/zepra"
fi
[ ! -e "$work/zepra/build" ] || { echo "FAIL: the copy holds a build folder"; exit 1; }

if ! (cd "$work/zepra" && bash -c "$steps") >"$work/log" 2>&1; then
  echo "FAIL: the README's package command failed:"
  tail -30 "$work/log"
  exit 1
fi
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$work/zepra/build/package/CMakeCache.txt")
deb=$work/zepra/build/package/zepra_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || { echo "FAIL: no $(basename "$deb"); build/package holds: $(ls "$work/zepra/build/package")"; exit 1; }
dpkg-deb -x "$deb" "$work/root" || { echo "FAIL: dpkg-deb -x"; exit 1; }
for pair in zepra:typical_unix zepra-ru:ru_typical; do
  program=${pair%%:*}
  if ! cmp -s <(setsid -w "$work/root/usr/bin/$program" <"$source_root/tests/run/cases/${pair#*:}.in" 2>/dev/null) \
      "$source_root/tests/run/cases/${pair#*:}.out"; then
    echo "FAIL: $program from the package differs on ${pair#*:}"
    exit 1
  fi
done
[ -n "$(dpkg-deb -f "$deb" Depends)" ] || { echo "FAIL: the package names no dependencies"; exit 1; }
echo "ok   the README's package steps give $(basename "$deb"): $(dpkg-deb -f "$deb" Depends)"

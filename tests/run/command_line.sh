#!/usr/bin/env bash
# The command line of both programs: a first argument of --help or -h (on
# Windows /?, -?, /h, /H and /help too) gives the usage and --version the version, on standard
# output with exit code 0, nothing on standard error and no screen clear (no
# escape byte); any other command line is ignored and the run is the one
# without arguments, byte for byte.
# Argument: the folder of the built programs. ZEPRA_EMULATOR, when set, is the
# command that runs them (a cross build); ZEPRA_EXE_SUFFIX their file name
# suffix (.exe for Windows).
source "$(dirname "$0")/install_common.bash"
[ -n "$version" ] || fail "no project version in $build/CMakeCache.txt"

# Runs PROGRAM ARGUMENTS... with no input; leaves out, err and code in $tmp.
request() {
  run "$programs/$1${ZEPRA_EXE_SUFFIX:-}" "${@:2}" </dev/null >"$tmp/out" 2>"$tmp/err"
  echo $? >"$tmp/code"
  # On Windows the usage is text, with the system's CR LF line ends.
  if [ "${ZEPRA_EXE_SUFFIX:-}" = .exe ]; then
    tr -d '\r' <"$tmp/out" >"$tmp/lf" && mv "$tmp/lf" "$tmp/out"
  fi
}
expect_answer() {  # label
  [ "$(cat "$tmp/code")" = 0 ] || fail "$1: exit code $(cat "$tmp/code")"
  [ ! -s "$tmp/err" ] || fail "$1: standard error: $(cat "$tmp/err")"
  if LC_ALL=C grep -q $'[\x1b\r]' "$tmp/out"; then fail "$1: an escape or CR byte"; fi
}

windows=
[ "${ZEPRA_EXE_SUFFIX:-}" = .exe ] && windows=1

for program in zepra zepra-ru; do
  request "$program" --version
  expect_answer "$program --version"
  [ "$(cat "$tmp/out")" = "$program $version" ] || fail "$program --version: $(cat "$tmp/out")"

  request "$program" --help
  expect_answer "$program --help"
  cp "$tmp/out" "$tmp/help"
  if [ -n "$windows" ]; then
    first_row="Usage: $program [/? | --help | --version]"
    last_row="Any other argument is ignored. More in README.txt, which comes with it."
  else
    first_row="Usage: $program [--help | --version]"
    last_row="Any other argument is ignored. The manual page: man $program"
  fi
  [ "$(head -1 "$tmp/help")" = "$first_row" ] || fail "$program --help: first row $(head -1 "$tmp/help")"
  [ "$(tail -1 "$tmp/help")" = "$last_row" ] || fail "$program --help: last row $(tail -1 "$tmp/help")"
  # The page it names documents the options.
  LC_ALL=C MANWIDTH=80 man -l "$source_root/man/$program.1" 2>/dev/null | grep -q -- '-h, --help' ||
    fail "$program.1 does not document -h, --help"

  request "$program" -h
  expect_answer "$program -h"
  cmp -s "$tmp/out" "$tmp/help" || fail "$program -h differs from --help"
  if [ -n "$windows" ]; then
    for spelling in '/?' '-?' /h /H /help; do
      request "$program" "$spelling"
      expect_answer "$program $spelling"
      cmp -s "$tmp/out" "$tmp/help" || fail "$program $spelling differs from --help"
    done
  fi

  # A usage that cannot be written is an error.
  if [ -w /dev/full ]; then
    run "$programs/$program${ZEPRA_EXE_SUFFIX:-}" --help >/dev/full 2>/dev/null </dev/null
    [ $? = 1 ] || fail "$program --help into /dev/full: exit code not 1"
  fi
  echo "ok   $program --help, -h, --version${windows:+, /?, -?, /h, /H, /help}"
done

# Other command lines: the run goes on as without arguments. They are split
# into words below, never expanded as file names.
set -f
for pair in zepra:typical_unix zepra-ru:ru_typical; do
  program=${pair%%:*}
  name=${pair#*:}
  others=("x" "--helpx" "-H" "-" "x --help" "-- --version" "--HELP" "/??" "x /?")
  [ -n "$windows" ] || others+=("/?" "-?" "/h" "/help")
  for arguments in "${others[@]}"; do
    # shellcheck disable=SC2086  # the arguments are meant to be split
    if ! cmp -s <(run "$programs/$program${ZEPRA_EXE_SUFFIX:-}" $arguments <"$cases/$name.in" 2>/dev/null) \
        "$cases/$name.out"; then
      fail "$program $arguments: the run differs from $name.out"
    fi
  done
  echo "ok   $program ignores other arguments"
done
exit $failed

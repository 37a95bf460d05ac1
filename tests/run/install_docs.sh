#!/usr/bin/env bash
# The manual pages and the README against the programs they describe:
# - each page formats without a single groff warning, through groff on the
#   ASCII and UTF-8 devices and through man -l in the C and a UTF-8 locale,
#   and its NAME line is one that whatis/apropos can read;
# - the sample sessions of the pages and of the README are what the built
#   programs print for them, row for row.
# Argument: the folder of the built programs. ZEPRA_EMULATOR, when set, is the
# command that runs them (a cross build).
source "$(dirname "$0")/install_common.bash"

# Rows as a reader sees them: no CR, no trailing blanks.
rows() { tr -d '\r' | sed 's/ *$//'; }

for page in zepra zepra-ru zepra-table; do
  page_source=$source_root/man/$page.1
  for device in ascii utf8; do
    warnings=$(groff -ww -man -z -T"$device" "$page_source" 2>&1)
    [ -z "$warnings" ] || fail "$page.1 with groff -T$device: $warnings"
  done
  for locale in C "$utf8_locale"; do
    warnings=$(LC_ALL=$locale man --warnings=w -l "$page_source" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "$page.1 with man -l in $locale: $warnings"
  done
  whatis_line=$(lexgrog "$page_source" 2>&1)
  case $whatis_line in
    *"\"$page - "*) ;;
    *) fail "$page.1: NAME not readable by whatis: $whatis_line" ;;
  esac
done

# The session block of a formatted page: as many rows as the program printed,
# from the banner's first border on, without the page's indent.
page_session() {  # page locale row-count
  LC_ALL=$2 MANWIDTH=200 man -l "$1" 2>/dev/null |
    awk -v n="$3" 'found < n && (found || /^ +=======================================$/) {
                     print; found++ }' |
    sed 's/^       //' | rows
}
check_page_session() {  # name page locale expected-file
  local got
  got=$(page_session "$2" "$3" "$(wc -l <"$4")")
  if [ "$got" != "$(cat "$4")" ]; then
    fail "$1: the sample session differs from the program's run"
    diff <(echo "$got") "$4" | head -20
  else
    echo "ok   $1"
  fi
}

run "$programs/zepra" <"$cases/typical_unix.in" | rows >"$tmp/en"
check_page_session "zepra.1 session (C)" "$source_root/man/zepra.1" C "$tmp/en"
check_page_session "zepra.1 session ($utf8_locale)" "$source_root/man/zepra.1" "$utf8_locale" "$tmp/en"

if command -v iconv >/dev/null && iconv -f CP866 -t UTF-8 </dev/null >/dev/null 2>&1; then
  run "$programs/zepra-ru" <"$cases/ru_typical.in" | iconv -f CP866 -t UTF-8 | rows >"$tmp/ru"
  check_page_session "zepra-ru.1 session ($utf8_locale)" "$source_root/man/zepra-ru.1" "$utf8_locale" "$tmp/ru"
else
  echo "skip zepra-ru.1 session: no iconv for CP866"
fi

# README: the command of its sample session, run on the built program, prints
# exactly the rows that follow it there (an indented block after "$ "), byte
# for byte: the blank that the number format puts after a number included.
readme=$source_root/README.md
command_line=$(sed -n 's/^    \$ \(.*\.\/build\/[a-z0-9_-]*\/app\/zepra.*\)$/\1/p' "$readme" | head -1)
if [ -z "$command_line" ]; then
  fail "README.md: no sample session command"
else
  # The block: the indented rows after the command, blank rows inside kept.
  # (The command goes through the environment: awk -v would read its escapes.)
  SESSION_COMMAND="    \$ $command_line" awk '
    $0 == ENVIRON["SESSION_COMMAND"] { inside = 1; next }
    !inside { next }
    /^    / { printf "%s", pending; pending = ""; print substr($0, 5); next }
    /^$/ { pending = pending "\n"; next }
    { exit }' "$readme" >"$tmp/readme"
  local_command=$(echo "$command_line" | sed "s|\./build/[a-z0-9_-]*/app/|$programs/|g")
  if [ -n "${ZEPRA_EMULATOR:-}" ]; then
    local_command=${local_command//$programs\//${ZEPRA_EMULATOR} $programs/}
  fi
  "${detached[@]}" bash -c "$local_command" >"$tmp/readme_run"
  if ! cmp -s "$tmp/readme" "$tmp/readme_run"; then
    fail "README.md: the sample session differs from the program's run"
    diff <(cat -A "$tmp/readme") <(cat -A "$tmp/readme_run") | head -20
  else
    echo "ok   README.md session"
  fi
fi

# README: the endings it names. Each answer file's last row is the one given,
# and that row stands in README.md word for word. (The key request after a
# failure or a break, and the printer key without a printer device, need a
# terminal: tests/tmux/stop_endings.sh holds them.)
readme_ending() {  # answers expected-last-row
  local got
  got=$(printf '%b' "$1" | run "$programs/zepra" | tr -d '\r' | tail -1)
  got=$(echo "$got" | sed "s/^\.*//")  # the progress dots share the turn-limit row
  if [ "$got" != "$2" ]; then
    fail "README.md ending for $(printf '%q' "$1"): '$got', not '$2'"
  elif ! grep -qF -- "$2" "$readme"; then
    fail "README.md does not name the ending '$2'"
  else
    echo "ok   README.md ending $(printf '%q' "$1")"
  fi
}
readme_ending '1\n0\n20\n' "Division by zero in line 590 of module ZEPRA    at address 124E:0090"
readme_ending '1\n0\n0\n' "Overflow in line 2080 of module ZEPRA    at address 1820:0060"
readme_ending '1\n0\n-20\n' "ERROR - turns count larger than 10000"
readme_ending '1\n0\n0.001\n' "ERROR - turns count larger than 10000"
readme_ending '1E6\n0.5\n20\n' "ERROR - turns count larger than 10000"
readme_ending '1\n0.5\n' "Input past end of file in line 230 of module ZEPRA    at address 10E6:0200"
exit $failed

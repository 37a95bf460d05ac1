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

for page in zepra zepra-ru; do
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
# the rows that follow it there (an indented block after "$ ").
readme=$source_root/README.md
command_line=$(sed -n 's/^    \$ \(.*build\/default\/app\/zepra.*\)$/\1/p' "$readme" | head -1)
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
    { exit }' "$readme" | rows >"$tmp/readme"
  local_command=${command_line//.\/build\/default\/app\//$programs/}
  if [ -n "${ZEPRA_EMULATOR:-}" ]; then
    local_command=${local_command//$programs\//${ZEPRA_EMULATOR} $programs/}
  fi
  "${detached[@]}" bash -c "$local_command" | rows >"$tmp/readme_run"
  if ! cmp -s "$tmp/readme" "$tmp/readme_run"; then
    fail "README.md: the sample session differs from the program's run"
    diff "$tmp/readme" "$tmp/readme_run" | head -20
  else
    echo "ok   README.md session"
  fi
fi
exit $failed

#!/usr/bin/env bash
# The Windows zip (cpack -G ZIP): the three programs in bin\, and for the user
# README.txt, LICENSE.txt and the manuals written for Windows in doc\, every
# row ended with CR LF; nothing else (no developers' README, no troff pages,
# no Debian copyright file). README.txt, LICENSE.txt and doc\zepra.txt are
# ASCII, doc\zepra-ru.txt is Russian in UTF-8 with a byte order mark. The
# manuals speak of Windows alone (no Unix signal, environment variable,
# device file or shell pipe into tr, no word hyphenated at a line end), and
# their sample session is the programs' typical run, row for row.
# Arguments: the build folder, the project version, cpack.
set -u
build=$1 version=$2 cpack=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}
"$cpack" -G ZIP --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/log" 2>&1 ||
  fail "cpack: $(cat "$work/log")"
zip=$work/out/zepra-$version-win64.zip
[ -f "$zip" ] || fail "no $zip: $(ls "$work/out")"
mkdir "$work/unpacked" && (cd "$work/unpacked" && cmake -E tar xf "$zip") || fail "cannot unpack $zip"
top=$work/unpacked/zepra-$version-win64
files=$(cd "$top" && find . -type f | LC_ALL=C sort | tr '\n' ' ')
[ "$files" = "./LICENSE.txt ./README.txt ./bin/zepra-ru.exe ./bin/zepra-table.exe ./bin/zepra.exe ./doc/zepra-ru.txt ./doc/zepra-table.txt ./doc/zepra.txt " ] ||
  fail "the zip holds $files"
for text in README.txt LICENSE.txt doc/zepra.txt doc/zepra-ru.txt doc/zepra-table.txt; do
  [ -s "$top/$text" ] || fail "$text is empty"
  # Every line feed follows a carriage return.
  if LC_ALL=C grep -q $'[^\r]$' "$top/$text" || LC_ALL=C grep -q '^$' "$top/$text"; then
    fail "$text has a line without CR LF"
  fi
  if [ "$text" = doc/zepra-ru.txt ]; then
    [ "$(head -c 3 "$top/$text" | od -An -tx1 | tr -d ' ')" = efbbbf ] || fail "$text has no UTF-8 mark"
    iconv -f UTF-8 -t UTF-16 "$top/$text" >/dev/null 2>&1 || fail "$text is no UTF-8"
    LC_ALL=C grep -q $'\xd0\x94\xd0\xb8\xd0\xb0\xd0\xbc\xd0\xb5\xd1\x82\xd1\x80' "$top/$text" ||
      fail "$text is not in Russian (no \"Диаметр\")"
  elif LC_ALL=C grep -q $'[\x01-\x08\x0b\x0c\x0e-\x1f\x7f-\xff]' "$top/$text"; then
    fail "$text has a control byte or one beyond ASCII"
  fi
done
grep -q "^zepra $version for Windows"$'\r$' "$top/README.txt" || fail "README.txt does not name version $version"
grep -q "MIT License" "$top/LICENSE.txt" || fail "LICENSE.txt is not the licence"
# After Explorer's "Extract all" the files are in the zip's folder inside
# the folder named after the zip.
grep -qF "\\zepra-$version-win64\\zepra-$version-win64\"" "$top/README.txt" ||
  fail "README.txt: no path for the folder that \"Extract all\" makes"
for page in zepra zepra-ru; do
  manual=$top/doc/$page.txt
  for unix in SIG LC_ALL LANG TERM /dev/ '$ ' '| tr' iconv; do
    if grep -qF -- "$unix" "$manual"; then fail "doc/$page.txt speaks of $unix"; fi
  done
  if LC_ALL=C grep -q $'[[:alpha:]]-\r$' "$manual"; then fail "doc/$page.txt hyphenates: $(grep -m1 $'[[:alpha:]]-\r$' "$manual")"; fi
  for windows in PRN 'bin\' cmd PowerShell 'Ctrl+Break' 'chcp'; do
    grep -qF -- "$windows" "$manual" || fail "doc/$page.txt never names $windows"
  done
done
grep -q '^SYNOPSIS'$'\r$' "$top/doc/zepra-table.txt" || fail "doc/zepra-table.txt is not the formatted manual"
# The sample sessions: the typical runs' rows from the banner to the
# resistance (the Russian in UTF-8), trailing blanks aside.
cases=$(dirname "$0")/../../run/cases
session() { sed -n "/^  *=====/,/$2\r\$/p" "$1" | tr -d '\r' | sed 's/^  //; s/ *$//'; }
run_rows() { tr -d '\r' | sed 's/ *$//' | sed -n '/=====/,$p'; }
diff <(session "$top/doc/zepra.txt" Ohms) <(run_rows <"$cases/typical_unix.out") >/dev/null ||
  fail "doc/zepra.txt: the sample session is not the typical run"
diff <(session "$top/doc/zepra-ru.txt" 'Ом') <(iconv -f CP866 -t UTF-8 <"$cases/ru_typical.out" | run_rows) >/dev/null ||
  fail "doc/zepra-ru.txt: the sample session is not the typical run"
echo "PASS: the zip holds the programs, README.txt, LICENSE.txt and the Windows manuals, with CR LF"

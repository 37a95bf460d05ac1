#!/usr/bin/env bash
# The Windows zip (cpack -G ZIP): the three programs in bin\, and for the user
# README.txt, LICENSE.txt and the manual pages as plain text in doc\, every
# row ended with CR LF; nothing else (no developers' README, no troff pages,
# no Debian copyright file).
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
  # Every line feed follows a carriage return, and the text is plain ASCII.
  if LC_ALL=C grep -q $'[^\r]$' "$top/$text" || LC_ALL=C grep -q '^$' "$top/$text"; then
    fail "$text has a line without CR LF"
  fi
  if LC_ALL=C grep -q $'[\x01-\x08\x0b\x0c\x0e-\x1f\x7f-\xff]' "$top/$text"; then
    fail "$text has a control byte or one beyond ASCII"
  fi
done
grep -q "^zepra $version for Windows"$'\r$' "$top/README.txt" || fail "README.txt does not name version $version"
grep -q "MIT License" "$top/LICENSE.txt" || fail "LICENSE.txt is not the licence"
for page in zepra zepra-ru zepra-table; do
  grep -q '^SYNOPSIS'$'\r$' "$top/doc/$page.txt" || fail "doc/$page.txt is not the formatted manual"
done
echo "PASS: the zip holds the programs, README.txt, LICENSE.txt and the manuals, with CR LF"

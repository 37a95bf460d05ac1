#!/usr/bin/env bash
# cmake --install of the build: the three programs in PREFIX/bin, their
# gzipped manual pages in PREFIX/share/man/man1 and the licence (copyright)
# and changelog.gz in PREFIX/share/doc/zepra, nothing else; under DESTDIR
# when it is set. The man command finds the installed pages through PATH. The installed programs run on their own, and the installed
# pages carry the project's version and format without warnings.
# Argument: the folder of the built programs; the build folder is its parent.
# ZEPRA_EMULATOR, when set, is the command that runs the programs.
source "$(dirname "$0")/install_common.bash"
[ -n "$version" ] || fail "no project version in $build/CMakeCache.txt"

expected_files="bin/zepra
bin/zepra-ru
bin/zepra-table
share/doc/zepra/changelog.gz
share/doc/zepra/copyright
share/man/man1/zepra-ru.1.gz
share/man/man1/zepra-table.1.gz
share/man/man1/zepra.1.gz"

# The regular files under a folder, relative to it, sorted.
files_under() { (cd "$1" && find . -type f | sed 's|^\./||' | LC_ALL=C sort); }

check_tree() {  # label tree-root
  local label=$1 tree=$2 got
  got=$(files_under "$tree")
  if [ "$got" != "$expected_files" ]; then
    fail "$label: installed files differ"
    diff <(echo "$expected_files") <(echo "$got")
    return
  fi
  for program in zepra zepra-ru zepra-table; do
    [ -x "$tree/bin/$program" ] || fail "$label: bin/$program is not executable"
  done
  for page in zepra zepra-ru zepra-table; do
    local file=$tree/share/man/man1/$page.1.gz
    gzip -t "$file" 2>/dev/null || { fail "$label: $page.1.gz is not gzip"; continue; }
    zcat "$file" | grep -q "^\.TH .*\"zepra $version\"" ||
      fail "$label: $page.1.gz does not name version $version"
    for locale in C "$utf8_locale"; do
      warnings=$(LC_ALL=$locale man --warnings=w -l "$file" 2>&1 >/dev/null)
      [ -z "$warnings" ] || fail "$label: man -l $page.1.gz in $locale: $warnings"
    done
  done
  # The installed programs, not the build's, give the byte-exact runs.
  for pair in zepra:typical_crlf zepra-ru:ru_typical; do
    local program=${pair%%:*} name=${pair#*:}
    if ! cmp -s <(run "$tree/bin/$program" <"$cases/$name.in" 2>/dev/null) "$cases/$name.out"
    then
      fail "$label: installed $program differs on $name"
    fi
  done
  echo "ok   $label"
}

cmake --install "$build" --prefix "$tmp/prefix" >/dev/null || fail "cmake --install --prefix"
check_tree "install --prefix" "$tmp/prefix"

# As the README says: man finds the pages of a prefix whose bin folder is on
# PATH, or through MANPATH (a trailing ":" keeps the system's pages).
for page in zepra zepra-ru zepra-table; do
  wanted=$tmp/prefix/share/man/man1/$page.1.gz
  through_path=$(env -u MANPATH PATH="$tmp/prefix/bin:$PATH" man -w "$page" 2>&1)
  [ "$through_path" = "$wanted" ] || fail "man -w $page with PREFIX/bin on PATH: $through_path"
  through_manpath=$(MANPATH="$tmp/prefix/share/man:" man -w "$page" 2>&1)
  [ "$through_manpath" = "$wanted" ] || fail "man -w $page with MANPATH: $through_manpath"
done
echo "ok   man finds the installed pages"

DESTDIR=$tmp/stage cmake --install "$build" --prefix /opt/zepra >/dev/null ||
  fail "cmake --install with DESTDIR"
check_tree "install with DESTDIR" "$tmp/stage/opt/zepra"
if [ "$(cd "$tmp/stage" && find . -type f | grep -vc '^\./opt/zepra/')" -ne 0 ]; then
  fail "install with DESTDIR: files outside DESTDIR/opt/zepra"
fi
exit $failed

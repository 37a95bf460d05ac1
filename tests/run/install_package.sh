#!/usr/bin/env bash
# The Debian package made by `cpack -G DEB` from the build:
# - its file list holds /usr/bin/zepra, /usr/bin/zepra-ru, /usr/bin/zepra-table, their gzipped
#   manual pages, the copyright file and changelog.gz, owned by root, and no
#   other file;
# - its control data names the package, the project's version, the section,
#   the configured maintainer, this machine's architecture and dependencies
#   that this machine's own packages satisfy;
# - the copyright file is in Debian's machine-readable format with the text
#   of LICENSE, and lintian (where installed) reports no error;
# - the programs extracted from it run on a redirected answer file;
# - dpkg installs it into a private root (its own package database, not the
#   machine's) and removes it again without leaving a file behind.
# Argument: the folder of the built programs; the build folder is its parent.
# Without dpkg-deb (not a Debian machine) there is nothing to check.
if ! command -v dpkg-deb >/dev/null; then
  echo "skip: no dpkg-deb here"
  exit 0
fi
source "$(dirname "$0")/install_common.bash"
cache_value() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
if [ "$(cache_value ZEPRA_FULLY_STATIC)" = ON ]; then
  echo "skip: fully static programs are not packaged (Debian wants the C library shared)"
  exit 0
fi
cpack_command=$(sed -n 's/^CMAKE_CPACK_COMMAND:[A-Z]*=//p' "$build/CMakeCache.txt")
[ -x "$cpack_command" ] || cpack_command=cpack

# A folder of its own for CPack's work, so that nothing in the build changes.
if ! "$cpack_command" --config "$build/CPackConfig.cmake" -G DEB -B "$tmp/out" \
    >"$tmp/cpack.log" 2>&1; then
  fail "cpack -G DEB"
  cat "$tmp/cpack.log"
  exit 1
fi
debs=("$tmp"/out/*.deb)
if [ "${#debs[@]}" -ne 1 ] || [ ! -f "${debs[0]}" ]; then
  fail "cpack made ${#debs[@]} packages"
  exit 1
fi
deb=${debs[0]}

# File list: mode, owner and path of every regular file.
expected_files="-rw-r--r-- root/root ./usr/share/doc/zepra/changelog.gz
-rw-r--r-- root/root ./usr/share/doc/zepra/copyright
-rw-r--r-- root/root ./usr/share/man/man1/zepra-ru.1.gz
-rw-r--r-- root/root ./usr/share/man/man1/zepra-table.1.gz
-rw-r--r-- root/root ./usr/share/man/man1/zepra.1.gz
-rwxr-xr-x root/root ./usr/bin/zepra
-rwxr-xr-x root/root ./usr/bin/zepra-ru
-rwxr-xr-x root/root ./usr/bin/zepra-table"
got_files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $1, $2, $6 }' | LC_ALL=C sort)
if [ "$got_files" != "$expected_files" ]; then
  fail "dpkg-deb -c: files differ"
  diff <(echo "$expected_files") <(echo "$got_files")
else
  echo "ok   file list"
fi

# Control data.
field() { dpkg-deb -f "$deb" "$1"; }
architecture=$(dpkg --print-architecture 2>/dev/null || echo unknown)
[ "$(field Package)" = zepra ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', not $version"
[ "$(field Section)" = electronics ] || fail "Section is '$(field Section)'"
maintainer=$(sed -n 's/^ZEPRA_PACKAGE_MAINTAINER:[A-Z]*=//p' "$build/CMakeCache.txt")
[[ "$(field Maintainer)" == *"<"*"@"*">" ]] || fail "Maintainer is '$(field Maintainer)'"
[ "$(field Maintainer)" = "$maintainer" ] ||
  fail "Maintainer is '$(field Maintainer)', not the configured '$maintainer'"
[ -n "$(field Description)" ] || fail "no Description"
cross=0
if [ "$(field Architecture)" != "$architecture" ]; then
  if [ -n "${ZEPRA_EMULATOR:-}" ]; then
    cross=1
  else
    fail "Architecture is '$(field Architecture)', not $architecture"
  fi
fi
depends=$(field Depends)
# With the C++ runtime linked in, the C library is the only shared one.
libraries=libc6
[ "$(cache_value ZEPRA_STATIC_RUNTIME)" = ON ] || libraries="libc6 libstdc++6"
for library in $libraries; do
  [[ "$depends" == *"$library "* ]] || fail "Depends does not name $library: $depends"
done
# Each dependency (or one of its alternatives) is met by what this machine
# has installed; a cross build's target libraries are not installed here.
if [ "$cross" -eq 0 ]; then
  IFS=',' read -ra clauses <<<"$depends"
  for clause in "${clauses[@]}"; do
    met=0
    IFS='|' read -ra alternatives <<<"$clause"
    for alternative in "${alternatives[@]}"; do
      read -r name relation wanted <<<"$(echo "$alternative" | tr -d '()')"
      installed=$(dpkg-query -W -f='${Version}\n' "$name" 2>/dev/null | head -1)
      [ -n "$installed" ] || continue
      if [ -z "${relation:-}" ] ||
         dpkg --compare-versions "$installed" "$relation" "$wanted"; then
        met=1
      fi
    done
    [ "$met" -eq 1 ] || fail "dependency not met here:$clause"
  done
fi
echo "ok   control data: $(field Package) $(field Version) $(field Architecture)"

# The extracted programs and pages.
dpkg-deb -x "$deb" "$tmp/extracted" || fail "dpkg-deb -x"
for pair in zepra:typical_unix zepra-ru:ru_typical; do
  program=${pair%%:*}
  name=${pair#*:}
  if ! cmp -s <(run "$tmp/extracted/usr/bin/$program" <"$cases/$name.in" 2>/dev/null) \
      "$cases/$name.out"; then
    fail "extracted $program differs on $name"
  fi
done
for page in zepra zepra-ru zepra-table; do
  warnings=$(LC_ALL=C man --warnings=w -l "$tmp/extracted/usr/share/man/man1/$page.1.gz" \
             2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "extracted $page.1.gz: $warnings"
done
copyright=$tmp/extracted/usr/share/doc/zepra/copyright
[ "$(head -1 "$copyright")" = \
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ] ||
  fail "copyright: not the machine-readable format"
grep -qx 'License: Expat' "$copyright" || fail "copyright: no License: Expat"
# The licence's text after its copyright row, as the format indents it.
if ! diff <(sed -n '/^Permission is hereby granted/,$p' "$source_root/LICENSE" |
            sed 's/^$/./; s/^/ /') \
          <(sed -n '/^ Permission is hereby granted/,$p' "$copyright") >/dev/null; then
  fail "copyright: the licence text differs from LICENSE"
fi
zcat "$tmp/extracted/usr/share/doc/zepra/changelog.gz" | head -1 |
  grep -qx "zepra ($version) unstable; urgency=medium" || fail "changelog.gz: first row"
echo "ok   extracted package"

# lintian: no error (its notes on the packager's build flags are left).
if command -v lintian >/dev/null; then
  lintian --tag-display-limit 0 "$deb" >"$tmp/lintian.log" 2>&1
  if grep -q '^E: ' "$tmp/lintian.log"; then
    fail "lintian reports errors"
    grep '^[EW]: ' "$tmp/lintian.log"
  else
    echo "ok   lintian: no error ($(grep -c '^W: ' "$tmp/lintian.log") warnings)"
    grep '^W: ' "$tmp/lintian.log"
  fi
else
  echo "skip lintian: not installed"
fi

# Install and remove with a private package database. The dependencies are
# not in that database (they were checked above against the machine's), nor,
# in a cross build, the package's architecture.
root=$tmp/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
dpkg_private=(dpkg --root="$root" --log=/dev/null --force-depends)
[ "$(id -u)" -eq 0 ] || dpkg_private+=(--force-not-root)
[ "$cross" -eq 0 ] || dpkg_private+=(--force-architecture)
if ! "${dpkg_private[@]}" -i "$deb" >"$tmp/dpkg.log" 2>&1; then
  fail "dpkg -i into a private root"
  cat "$tmp/dpkg.log"
else
  [ "$(dpkg-query --admindir="$root/var/lib/dpkg" -W -f='${Status}' zepra)" = \
    "install ok installed" ] || fail "dpkg -i: zepra not installed"
  for file in usr/bin/zepra usr/bin/zepra-ru usr/share/man/man1/zepra.1.gz \
              usr/share/man/man1/zepra-ru.1.gz usr/share/doc/zepra/copyright; do
    [ -f "$root/$file" ] || fail "dpkg -i: no /$file"
  done
  if ! "${dpkg_private[@]}" -r zepra >>"$tmp/dpkg.log" 2>&1; then
    fail "dpkg -r from a private root"
    cat "$tmp/dpkg.log"
  fi
  left=$(cd "$root" && find . -mindepth 1 -not -path './var*' | head)
  [ -z "$left" ] || fail "dpkg -r left: $left"
  echo "ok   dpkg -i and -r in a private root"
fi
exit $failed

#!/usr/bin/env bash
# The README's code map ("Where the code lives") names every source file of
# the product: by its name, by its stem with a star (`search.*`), or by a
# name's start with a star (`soft_extended*`).
set -uo pipefail
root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
cd "$root" || exit 1

map=$(sed -n '/^## Where the code lives$/,/^## [^#]/p' README.md)
[ -n "$map" ] || { echo "README.md has no section \"Where the code lives\""; exit 1; }
stems=" $(grep -oE '[A-Za-z0-9_]+\.\*' <<<"$map" | sed 's/\.\*$//' | sort -u | tr '\n' ' ') "
starts=$(grep -oE '[A-Za-z0-9_]+\*' <<<"$map" | tr -d '*' | sort -u)
failed=0
for file in $(git ls-files -- calc console os app table | grep -E '\.(h|cc)$'); do
  name=$(basename "$file")
  stem=${name%.*}
  grep -qF "$name" <<<"$map" && continue
  case $stems in *" $stem "*) continue ;; esac
  named=0
  for start in $starts; do
    case $stem in "$start"*) named=1; break ;; esac
  done
  [ $named -eq 1 ] && continue
  echo "the code map does not name $file"
  failed=1
done
exit $failed

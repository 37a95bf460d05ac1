#!/usr/bin/env bash
# The layers' include arrows: app -> os -> console -> calc, never back up;
# table/ (zepra-table's engine, the calculation's second front end) stands
# beside console/: app -> table -> console -> calc, and nothing but app/
# includes it. calc/, console/, table/ and os/vt/ (the terminal bytes
# shared by the platforms) hold no system call, so no operating-system
# header; only the platforms' folders of os/ and app/ may include one.
set -uo pipefail
root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
cd "$root" || exit 1

system_headers='unistd\.h|termios\.h|signal\.h|fcntl\.h|poll\.h|iconv\.h|langinfo\.h|errno\.h|pty\.h|sys/[a-z_/]+\.h|linux/[a-z_/]+\.h|windows\.h|emscripten[a-z_/.]*'
failed=0

# `folder` may include nothing matching `pattern`.
forbid() {
  local folder=$1 pattern=$2 what=$3 hits
  hits=$(grep -nE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"]($pattern)[>\"]" \
           -r --include='*.h' --include='*.cc' "$folder" || true)
  if [ -n "$hits" ]; then
    echo "$folder/ includes $what:"
    echo "$hits"
    failed=1
  fi
}

forbid calc "$system_headers" "an operating-system header"
forbid console "$system_headers" "an operating-system header"
forbid os/vt "$system_headers" "an operating-system header"
forbid table "$system_headers" "an operating-system header"
forbid calc 'console/.*|table/.*|os/.*|app/.*' "a higher layer"
forbid console 'table/.*|os/.*|app/.*' "a higher layer"
forbid table 'os/.*|app/.*' "a higher layer"
forbid os 'table/.*|app/.*' "a higher layer"
# A platform's adapters include no other platform's; os/vt/ is shared by
# the platforms that draw a VT terminal and includes none of them.
for platform in posix windows web vt; do
  others=$(printf '%s\n' posix windows web | grep -vx "$platform" | paste -sd'|')
  forbid "os/$platform" "os/($others)/.*" "another platform's adapter"
done

# The key maps, the key decoder and the key pipeline are pure rules on
# bytes and keys: nothing they include, however deep, is of the calculation.
includes_of() {
  sed -nE 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)".*/\1/p' "$1"
}
for start in os/windows/console_key_map.cc os/web/browser_keys.cc console/key_decoder.cc \
             console/key_pipeline.cc console/watch_keys.cc; do
  seen=" "
  todo=("$start")
  while [ ${#todo[@]} -gt 0 ]; do
    file=${todo[0]}
    todo=("${todo[@]:1}")
    for included in $(includes_of "$file"); do
      case $seen in *" $included "*) continue ;; esac
      seen="$seen$included "
      if [[ $included == calc/* ]]; then
        echo "$start includes $included (through $file): a key file includes the calculation"
        failed=1
      fi
      [ -f "$included" ] && todo+=("$included")
    done
  done
done

# The key rules are the key pipeline's: no platform's adapter reads Ctrl+C
# as the break itself or keeps a key wait of its own.
hits=$(grep -nE 'kBreakStandIn|isBreakOutsideKeyWait|bool [a-zA-Z]*(keyWait|KeyWait|reading)[a-zA-Z]*_' \
         -r --include='*.h' --include='*.cc' os app || true)
if [ -n "$hits" ]; then
  echo "a platform's adapter holds a key rule of the key pipeline's:"
  echo "$hits"
  failed=1
fi
exit $failed

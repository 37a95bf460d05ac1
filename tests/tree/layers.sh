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
forbid os/vt 'os/posix/.*' "a platform's adapter"
exit $failed

#!/usr/bin/env bash
# The page in headless Chromium: the expected screens are those the native
# program shows in a terminal (tests/tmux/lib.sh), the page is built in
# build/wasm/web. Installs the pinned playwright-core and axe-core (package-lock.json)
# when it is missing; Chromium is the system's (PATH, or ZEPRA_CHROMIUM).
# Usage: page_test.sh [WEB_FOLDER]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
web=${1:-$root/build/wasm/web}
[ -d "$here/node_modules/playwright-core" ] && [ -d "$here/node_modules/axe-core" ] ||
  (cd "$here" && npm ci --no-audit --no-fund --silent)
expected=$(mktemp -d "${TMPDIR:-/tmp}/zepra-web.XXXXXX")
trap 'rm -rf "$expected"' EXIT
(
  # The terminal tests' screens of the native program (build/default).
  . "$root/tests/tmux/lib.sh" "$root/build/default/app" >/dev/null
  typical_rows >"$expected/typical"
  russian_rows >"$expected/russian"
) || true  # its clean-up finds no tmux server to stop
# The table panel's sweep as the native zepra-table writes it.
"$root/build/default/app/zepra-table" -L 0.5,1,2 -w E6:0.1..1 -f 10..30:10 --format csv \
  >"$expected/table.csv" || { echo "FAIL no native zepra-table in build/default"; exit 1; }
[ -s "$expected/typical" ] && [ -s "$expected/russian" ] || { echo "FAIL no expected screens"; exit 1; }
node "$here/page_test.mjs" "$web" "$expected"

# Helpers for the terminal tests: each test runs one program in a tmux pane of
# a fixed size and compares what the pane shows, cell for cell.
#
# Usage in a test script:
#   . "$(dirname "$0")/lib.sh" "$1"        # $1: the folder of the zepra binary
#   pane_start 80 25 "printf '1\r\n' | $ZEPRA"
#   pane_wait_end
#   pane_screen > "$WORK/screen"            # every row, trailing blanks trimmed
#   pane_cursor                             # "x y flag", counted from 0
#
# The pane's command starts only when pane_start has attached everything
# (pipe-pane included), and once it has ended the pane stays as the program
# left it: the shell around it sleeps and prints nothing.
#
# Exit codes: 0 passed, 1 failed, 77 skipped (no tmux, or no program).

set -u

BIN_DIR=${1:?usage: $0 <folder of the zepra binary>}
ZEPRA="$BIN_DIR/zepra"

if ! command -v tmux > /dev/null 2>&1; then
  echo "SKIP: tmux is not installed"
  exit 77
fi
if [ ! -x "$ZEPRA" ]; then
  echo "SKIP: no program at $ZEPRA"
  exit 77
fi

WORK=$(mktemp -d "${TMPDIR:-/tmp}/zepra-tmux.XXXXXX")
# The tmux servers' sockets live in the work folder, and go with it.
export TMUX_TMPDIR="$WORK"
TMUX_SOCKET="zepra-$$"
PANE_SERVERS=0

tm() { tmux -u -L "$TMUX_SOCKET" -f /dev/null "$@"; }

cleanup() {
  tm kill-server > /dev/null 2>&1
  rm -rf "$WORK"
}
trap cleanup EXIT

# skip_when_emulated: the signals a test sends race with a program that
# starts and ends slower under an emulator; such tests are checked natively.
skip_when_emulated() {
  if [ -n "${ZEPRA_EMULATED:-}" ]; then
    echo "SKIP: signal timing under an emulator"
    exit 77
  fi
}

# long_search_wire: the wire diameter (mm) of a search that takes about
# five seconds of processor time in this build, with the answers 0 mH and
# 20 mm, or the longest search there is (16777216 layer counts) where that
# is shorter. Builds differ some fifty times in the search's speed (the
# sanitizers, the software extended format): a redirected run of 0.2 s or
# more of processor time is timed, and the search's length grows in
# proportion to the wire. Processor time, not the wall clock, which a
# loaded machine stretches unevenly (a stretched timing run gave searches
# that ended before the test could act in them). Only the input is chosen
# by time; nothing is checked against a time.
long_search_wire() {
  local wire=2540000 times ms
  while :; do
    times=$({ TIMEFORMAT='%3U %3S'; time printf '0\r\n%s\r\n20\r\n' "$wire" | "$ZEPRA" > /dev/null 2>&1; } 2>&1)
    ms=$(echo "$times" | awk '{ printf "%d", ($1 + $2) * 1000 }')
    [ "$ms" -lt 200 ] && [ "$wire" -lt 2540000000 ] || break
    wire=$((wire * 10))
  done
  echo $((wire * 5000 / (ms > 0 ? ms : 1)))
}

# screen_has TEXT: whether the pane shows TEXT, also where it wraps from one
# row's end to the next row.
screen_has() { tm capture-pane -p -t zepra | tr -d '\n' | grep -qF -- "$1"; }

fail() {
  echo "FAIL: $*"
  exit 1
}

# pane_start WIDTH HEIGHT COMMAND [PIPE]: a pane of WIDTH x HEIGHT cells (no
# status line) that runs COMMAND with sh. With PIPE set, every byte written
# to the pane is also copied to the file $WORK/bytes.
pane_start() {
  local width=$1 height=$2 command=$3 pipe=${4:-}
  # Each pane on a server of its own, at a socket of its own: a server just
  # ended may still be on its way out, and a client that reaches its socket
  # then fails ("server exited unexpectedly").
  tm kill-server > /dev/null 2>&1
  PANE_SERVERS=$((PANE_SERVERS + 1))
  TMUX_SOCKET="zepra-$$-$PANE_SERVERS"
  printf '%s\n' "$command" > "$WORK/command.sh"
  cat > "$WORK/runner.sh" <<EOF
while [ ! -e "$WORK/go" ]; do sleep 0.02; done
sh "$WORK/command.sh"
echo \$? > "$WORK/rc.part" && mv "$WORK/rc.part" "$WORK/rc"
exec sleep 600
EOF
  tm start-server \; set -g status off \; set -g default-size "${width}x${height}" \; \
    new-session -d -s zepra -x "$width" -y "$height" "sh '$WORK/runner.sh'" ||
    fail "tmux did not start"
  local size
  size=$(tm display -p -t zepra '#{pane_width}x#{pane_height}')
  [ "$size" = "${width}x${height}" ] || fail "pane is $size, wanted ${width}x${height}"
  if [ -n "$pipe" ]; then
    : > "$WORK/bytes"
    tm pipe-pane -t zepra -o "cat >> '$WORK/bytes'" || fail "pipe-pane"
  fi
  touch "$WORK/go"
}

# pane_wait_end [SECONDS]: waits for the pane's command to end; its exit
# code is then in $PANE_RC.
pane_wait_end() {
  local limit=$(( ${1:-20} * 50 )) i=0
  while [ ! -e "$WORK/rc" ]; do
    i=$((i + 1))
    [ "$i" -le "$limit" ] || fail "the program did not end; the pane shows:
$(pane_screen)"
    sleep 0.02
  done
  PANE_RC=$(cat "$WORK/rc")
  # Let tmux take in the last bytes before the pane is read.
  sleep 0.2
}

# pane_wait_text TEXT [SECONDS]: waits until TEXT appears in the pane.
pane_wait_text() {
  local text=$1 limit=$(( ${2:-20} * 50 )) i=0
  until tm capture-pane -p -t zepra | grep -qF -- "$text"; do
    i=$((i + 1))
    [ "$i" -le "$limit" ] || fail "\"$text\" did not appear; the pane shows:
$(pane_screen)"
    sleep 0.02
  done
}

# The pane's rows, each without trailing blanks, all of them.
pane_screen() { tm capture-pane -p -t zepra; }

# "cursor_x cursor_y cursor_flag", the position counted from 0.
pane_cursor() { tm display -p -t zepra '#{cursor_x} #{cursor_y} #{cursor_flag}'; }

# expect_screen FILE: the pane must show the rows of FILE exactly (a row
# per line, trailing blanks trimmed, as many lines as the pane has rows).
expect_screen() {
  local expected=$1
  pane_screen > "$WORK/actual"
  if ! diff -u "$expected" "$WORK/actual" > "$WORK/diff"; then
    cat "$WORK/diff"
    fail "the screen differs from $expected (- expected, + shown)"
  fi
}

# expect_cursor "X Y FLAG": the cursor as pane_cursor reports it.
expect_cursor() {
  local actual
  actual=$(pane_cursor)
  [ "$actual" = "$1" ] || fail "cursor at \"$actual\" (x y visible), wanted \"$1\""
}

# blank_rows N: N empty rows.
blank_rows() {
  local i=0
  while [ "$i" -lt "$1" ]; do
    echo
    i=$((i + 1))
  done
}

# The texts of a typical run of the English edition: the answers 1, 0.5 and
# 20, each given as typed and ended with CR LF.
TYPICAL_INPUT='1\r\n0.5\r\n20\r\n'
BANNER_BORDER='                 ======================================='
BANNER_TITLE='                 =     Z E P R A   K U L V A N T E     ='
BANNER_AUTHOR='                 =              K.T.R.W.               ='

# The rows of the typical run on a screen at least 56 columns wide: the
# banner, the three prompts with their answers, a blank row, the progress
# line, a blank row and the report.
typical_rows() {
  cat <<EOF
$BANNER_BORDER
$BANNER_TITLE
$BANNER_AUTHOR
$BANNER_BORDER
Inductance in millihenries (mH)? 1
Diameter of wire in mm? 0.5
Diameter of coil form in mm? 20

calculating......

Overall coil diameter ...... 26 mm
Average coil diameter ...... 23 mm
Depth of coil  ............. 3 mm
length of coil ............. 22.41667 mm
length of wire (approx)..... 19.43703 m
Number of layers............ 6
Number of turns............. 269
Number of turns per layer... 44
Actual inductance .......... 1.002192 millihenries
Coil DC resistance.......... 1.706919 Ohms
EOF
}

# run_typical WIDTH HEIGHT [PREFIX]: runs the typical run in a WIDTH x HEIGHT
# pane, after the shell commands PREFIX when given, and waits for its end
# with exit code 0.
run_typical() {
  local prefix=${3:+$3; }
  pane_start "$1" "$2" "${prefix}printf '$TYPICAL_INPUT' | '$ZEPRA'"
  pane_wait_end
  [ "$PANE_RC" = 0 ] || fail "exit code $PANE_RC"
}

# expect_grey_on_black: every colour the pane's cells carry is grey on
# black (SGR 37 and 40) or the terminal's default (0, 39, 49), as the PC's
# text mode draws.
expect_grey_on_black() {
  local sgr parameter
  for sgr in $(tm capture-pane -e -p -t zepra | grep -aoE $'\e\\[[0-9;]*m' | sort -u | tr -d '\033[m'); do
    for parameter in ${sgr//;/ }; do
      case $parameter in
        0 | 37 | 40 | 39 | 49) ;;
        *) fail "the pane shows the colour SGR $sgr" ;;
      esac
    done
  done
}

# expect_typical_screen HEIGHT: on a screen at least 56 columns wide the
# run fits without wrapping or scrolling: its 20 rows, then blank rows, and
# the cursor visible at column 1 of row 21.
expect_typical_screen() {
  { typical_rows; blank_rows $(($1 - 20)); } > "$WORK/expected"
  expect_screen "$WORK/expected"
  expect_cursor "0 20 1"
}

# The rows of the typical run of the Russian edition (its texts are code page
# 866; a UTF-8 terminal shows them as these characters).
russian_rows() {
  cat <<'EOF_ROWS'
                 =======================================
                 =   РАСЧЕТ   КАТУШЕК   ИНДУКТИВНОСТИ  =
                 =     без ферромагнитного сердечника  =
                 =     ручная работа фирмы  K.T.R.W.   =
                 =======================================
Требуемая величина индуктивности в миллигенри (мГ)? 1
Диаметр провода в мм? 0.5
Диаметр оправки в мм? 20

Минуточку..........

Внешний диаметр катушки....... 26 мм
Высота катушки ............... 22.41667 мм
Длина провода................. 19.43703 м
Число слоев................... 6
Число витков.................. 269
Число витков в слое........... 44
Действительная индуктивность.. 1.002192 миллигенри
Сопротивление................. 1.706919 Ом
EOF_ROWS
}

# Runs the Russian edition's typical run at 80 x 25 under the locale
# LOCALE; skips when that program was not built.
run_russian() {
  local program="$BIN_DIR/zepra-ru"
  if [ ! -x "$program" ]; then
    echo "SKIP: no program at $program"
    exit 77
  fi
  pane_start 80 25 "printf '$TYPICAL_INPUT' | LC_ALL=$1 '$program'"
  pane_wait_end
  [ "$PANE_RC" = 0 ] || fail "exit code $PANE_RC"
}

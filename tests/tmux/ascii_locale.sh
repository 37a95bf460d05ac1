# On a terminal whose locale is plain ASCII, a glyph that the terminal
# cannot show goes out as "?", never as the raw byte: the Russian edition
# shows every Cyrillic letter as "?" and keeps its layout cell for cell;
# after the run two lines on standard error (the pane) say why (not on
# Windows, ZEPRA_WINDOWS: there the console shows every letter, and only
# Wine's console on a terminal turns them into "?").
. "$(dirname "$0")/lib.sh" "$1"

run_russian C
# Every Cyrillic letter of the texts is two bytes in UTF-8: D0 or D1, then a
# continuation byte.
cyrillic=$(printf '[\320\321][\200-\277]')
russian_rows | LC_ALL=C sed "s/$cyrillic/?/g" > "$WORK/rows"
if [ -n "${ZEPRA_WINDOWS:-}" ]; then
  { cat "$WORK/rows"; blank_rows 6; } > "$WORK/expected"
  expect_screen "$WORK/expected"
  expect_cursor "0 19 1"
else
  {
    cat "$WORK/rows"
    echo "zepra-ru: the Cyrillic letters show as ? in the character set ANSI_X3.4-1968;"
    echo "zepra-ru: a UTF-8 locale shows them, such as LC_ALL=C.UTF-8 zepra-ru"
    blank_rows 4
  } > "$WORK/expected"
  expect_screen "$WORK/expected"
  expect_cursor "0 21 1"
fi
echo "PASS"

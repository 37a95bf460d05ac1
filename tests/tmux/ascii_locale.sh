# On a terminal whose locale is plain ASCII, a glyph that the terminal
# cannot show goes out as "?", never as the raw byte: the Russian edition
# shows every Cyrillic letter as "?" and keeps its layout cell for cell.
. "$(dirname "$0")/lib.sh" "$1"

run_russian C
# Every Cyrillic letter of the texts is two bytes in UTF-8: D0 or D1, then a
# continuation byte.
cyrillic=$(printf '[\320\321][\200-\277]')
russian_rows | LC_ALL=C sed "s/$cyrillic/?/g" > "$WORK/rows"
{ cat "$WORK/rows"; blank_rows 6; } > "$WORK/expected"
expect_screen "$WORK/expected"
expect_cursor "0 19 1"
echo "PASS"

#pragma once
// The PC code pages of the two editions: which glyph each byte shows on the
// screen. Every one of the 256 bytes is a glyph, the control positions too
// (01 is the smiling face, 0D the eighth note, 7F the house); 00 shows as a
// blank. Code point tables are the IBM character sets as the PC's video
// font draws them.

#include <cstddef>
#include <optional>
#include <string>

namespace zepra {

enum class CodePage {
  cp437,  // the English edition: the PC's original character set
  cp866,  // the Russian edition: Cyrillic in 80-AF and E0-F7
};

// The Unicode code point of the glyph that `byte` shows in `page`.
char32_t glyphCodePoint(CodePage page, unsigned char byte);

// The byte of `page` whose glyph is `codePoint`, or nothing. U+0020 gives
// 20 (not the blank of 00) and U+00A0 gives FF. The C0 controls U+0001 to
// U+001F and U+007F give their own byte, so that a control key read from a
// terminal maps to the code the PC keyboard sends for it; U+0000 gives 00.
std::optional<unsigned char> byteForCodePoint(CodePage page, char32_t codePoint);

// Appends the UTF-8 form of `codePoint` (at most U+10FFFF, no surrogate)
// to `out`: 1 to 4 bytes.
void appendUtf8(std::string& out, char32_t codePoint);

}  // namespace zepra

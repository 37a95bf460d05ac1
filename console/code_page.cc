/*
 * Translates between code page bytes, Unicode code points and UTF-8. Two tables of 256 code points
 * are built at compile time: sharedPart fills the ranges both pages have in common, then each
 * page's builder fills the rest. Byte to code point is a plain index into a table; the way back is
 * a search of the same table, so the two directions cannot drift apart. appendUtf8 uses no table
 * and works on a code point from any source.
 */
#include "console/code_page.h"

#include <array>

namespace zepra {
namespace {

using GlyphRow = std::array<char32_t, 16>;

// 00-1F: the video font's symbols for the control positions, alike in both
// code pages; 00 is drawn blank.
constexpr GlyphRow kControlRow0 = {0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
                                   0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C};
constexpr GlyphRow kControlRow1 = {0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
                                   0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};
constexpr char32_t kHouse = 0x2302;  // 7F

// B0-DF: shades, box drawing and blocks, alike in both code pages.
constexpr std::array<GlyphRow, 3> kBoxRows = {{
    {0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
     0x255D, 0x255C, 0x255B, 0x2510},
    {0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566,
     0x2560, 0x2550, 0x256C, 0x2567},
    {0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588,
     0x2584, 0x258C, 0x2590, 0x2580},
}};

// Code page 437, 80-AF and E0-FF.
constexpr std::array<GlyphRow, 3> kLatinRows437 = {{
    {0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
     0x00EE, 0x00EC, 0x00C4, 0x00C5},
    {0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2,
     0x00A3, 0x00A5, 0x20A7, 0x0192},
    {0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD,
     0x00BC, 0x00A1, 0x00AB, 0x00BB},
}};
constexpr std::array<GlyphRow, 2> kMathRows437 = {{
    {0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
     0x221E, 0x03C6, 0x03B5, 0x2229},
    {0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A,
     0x207F, 0x00B2, 0x25A0, 0x00A0},
}};

// Code page 866, F0-FF; 80-AF and E0-EF are the Cyrillic alphabet in order.
constexpr GlyphRow kLastRow866 = {0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E,
                                  0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0};
constexpr char32_t kCapitalA = 0x0410;  // А, at 80
constexpr char32_t kSmallEr = 0x0440;   // р, at E0

using GlyphTable = std::array<char32_t, 256>;

// Writes 16 entries from firstByte on, so firstByte may be at most 0xF0; the callers pass
// multiples of 16.
constexpr void putRow(GlyphTable& table, int firstByte, const GlyphRow& row) {
  for (int i = 0; i < 16; ++i)
    table[static_cast<std::size_t>(firstByte + i)] = row[static_cast<std::size_t>(i)];
}

// Leaves 80-AF and E0-FF at zero; a page's builder must fill all of these 80 entries.
constexpr GlyphTable sharedPart() {
  GlyphTable table{};
  putRow(table, 0x00, kControlRow0);
  putRow(table, 0x10, kControlRow1);
  // Stops at 7E because 7F shows a glyph that differs from its ASCII code.
  for (char32_t b = 0x20; b < 0x7F; ++b) table[b] = b;
  table[0x7F] = kHouse;
  for (int i = 0; i < 3; ++i) putRow(table, 0xB0 + 16 * i, kBoxRows[static_cast<std::size_t>(i)]);
  return table;
}

constexpr GlyphTable makeTable437() {
  GlyphTable table = sharedPart();
  for (int i = 0; i < 3; ++i)
    putRow(table, 0x80 + 16 * i, kLatinRows437[static_cast<std::size_t>(i)]);
  for (int i = 0; i < 2; ++i)
    putRow(table, 0xE0 + 16 * i, kMathRows437[static_cast<std::size_t>(i)]);
  return table;
}

constexpr GlyphTable makeTable866() {
  GlyphTable table = sharedPart();
  // The alphabet is split because the shared box rows occupy B0-DF: the last step here, i = 47,
  // puts U+043F at AF, and U+0440 continues at E0.
  for (char32_t i = 0; i < 48; ++i) table[0x80 + i] = kCapitalA + i;  // А-Я, а-п
  for (char32_t i = 0; i < 16; ++i) table[0xE0 + i] = kSmallEr + i;   // р-я
  putRow(table, 0xF0, kLastRow866);
  return table;
}

constexpr GlyphTable kTable437 = makeTable437();
constexpr GlyphTable kTable866 = makeTable866();

const GlyphTable& tableOf(CodePage page) { return page == CodePage::cp866 ? kTable866 : kTable437; }

}  // namespace

// An unsigned byte is at most 255, so the index always lies inside the table.
char32_t glyphCodePoint(CodePage page, unsigned char byte) { return tableOf(page)[byte]; }

std::optional<unsigned char> byteForCodePoint(CodePage page, char32_t codePoint) {
  // Answered before the search because the table holds pictures at these positions: U+000D gives
  // 0D here, while U+266A, the glyph drawn for 0D, reaches the same byte through the loop.
  if (codePoint < 0x20 || codePoint == 0x7F) return static_cast<unsigned char>(codePoint);
  const GlyphTable& table = tableOf(page);
  // From 01 upwards, so that U+0020 finds 20 rather than the blank of 00.
  for (std::size_t b = 1; b < table.size(); ++b) {
    if (table[b] == codePoint) return static_cast<unsigned char>(b);
  }
  // The page has no such glyph, as with U+0416 in code page 437; the caller must handle the empty
  // result.
  return std::nullopt;
}

// The lead byte carries the highest bits and each later byte six more. U+0416 becomes D0 96, and
// U+2588 becomes E2 96 88. The range is not checked here, so the caller must keep to the limits
// stated in the header.
void appendUtf8(std::string& out, char32_t codePoint) {
  const auto unit = [](char32_t bits) { return static_cast<char>(bits); };
  if (codePoint < 0x80) {
    out += unit(codePoint);
  } else if (codePoint < 0x800) {
    out += unit(0xC0 | (codePoint >> 6));
    out += unit(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    out += unit(0xE0 | (codePoint >> 12));
    out += unit(0x80 | ((codePoint >> 6) & 0x3F));
    out += unit(0x80 | (codePoint & 0x3F));
  } else {
    out += unit(0xF0 | (codePoint >> 18));
    out += unit(0x80 | ((codePoint >> 12) & 0x3F));
    out += unit(0x80 | ((codePoint >> 6) & 0x3F));
    out += unit(0x80 | (codePoint & 0x3F));
  }
}

}  // namespace zepra

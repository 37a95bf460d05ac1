/*
 * Exercises an in-memory text screen through its public calls, with rows and columns counted from
 * 1. Each test builds its own display, changes it through direct cell writes, scrolls, clears or
 * teletype-like output, and reads it back as cells, row texts or the whole screen. The cell calls
 * take a position and treat control bytes as glyphs, while the plain-text path starts at the
 * visible cursor, obeys CR and LF, and moves that cursor on. Labelled rows make a scroll visible,
 * since a row that moved carries its old label along.
 */
#include "tests/support/memory_display.h"

#include <gtest/gtest.h>

#include <string>

namespace zepra {
namespace {

// Row r holds the letter 'a' + r - 1 in its first column and the row number
// after it, so every row is told apart.
std::string label(int row) {
  // Rows 1 to 26 map to letters; row 25 gives "y25".
  std::string text(1, static_cast<char>('a' + row - 1));
  text += std::to_string(row);
  return text;
}

void labelRows(MemoryDisplay& display) {
  for (int row = 1; row <= display.rows(); ++row) display.putCells(row, 1, label(row));
}

std::string padded(const std::string& text, int width) {
  // The text must not be longer than the width, because the unsigned subtraction would wrap round
  // to a huge count of blanks.
  return text + std::string(static_cast<std::size_t>(width) - text.size(), ' ');
}

TEST(MemoryDisplay, StartsBlankWithTheNormalAttributeAndAVisibleCursor) {
  const MemoryDisplay display(132, 43);
  EXPECT_EQ(display.width(), 132);
  EXPECT_EQ(display.rows(), 43);
  // The far corner shows that both coordinates are 1-based and inclusive.
  EXPECT_EQ(display.cell(43, 132), (Cell{' ', 0x07}));
  EXPECT_EQ(display.rowText(1), std::string(132, ' '));
  EXPECT_EQ(display.cursorRow(), 1);
  EXPECT_EQ(display.cursorColumn(), 1);
  EXPECT_TRUE(display.cursorVisible());
}

TEST(MemoryDisplay, PutCellsPlacesEveryByteAsAGlyphAndStopsAtTheRightEdge) {
  MemoryDisplay display(40, 25);
  display.fill('x', 0x1F);
  // The explicit length 5 keeps the embedded NUL, at which a plain literal would end. From column
  // 38 of 40 there is room for CR, LF and BEL; the NUL and the Z are dropped.
  display.putCells(3, 38, std::string("\r\n\x07\x00Z", 5));
  EXPECT_EQ(display.rowText(3), std::string(37, 'x') + "\r\n\x07");
  EXPECT_EQ(display.cell(3, 38), (Cell{'\r', 0x07}));
  EXPECT_EQ(display.cell(4, 1), (Cell{'x', 0x1F}));  // nothing spilled onto the next row
  EXPECT_EQ(display.bellCount(), 0);
}

TEST(MemoryDisplay, ScrollingTheWindowSparesTheLastRow) {
  MemoryDisplay display(80, 25);
  labelRows(display);
  display.scrollUp(1, 24);
  for (int row = 1; row <= 23; ++row) EXPECT_EQ(display.rowText(row), padded(label(row + 1), 80));
  EXPECT_EQ(display.rowText(24), std::string(80, ' '));
  EXPECT_EQ(display.rowText(25), padded(label(25), 80));
}

TEST(MemoryDisplay, ScrollingAnInnerRangeKeepsTheRowsAroundIt) {
  MemoryDisplay display(40, 10);
  labelRows(display);
  display.scrollUp(3, 6);
  // Rows 3 to 6 held c3, d4, e5 and f6; c3 is lost, the others move up and row 6 becomes blank.
  // The screen text leaves out trailing blanks, so that row shows as an empty line.
  EXPECT_EQ(display.screenText(), "a1\nb2\nd4\ne5\nf6\n\ng7\nh8\ni9\nj10");
}

TEST(MemoryDisplay, ClearRowsWritesBlanksWithTheNormalAttribute) {
  MemoryDisplay display(80, 25);
  display.fill('#', 0x4E);
  display.clearRows(1, 24);
  for (int row = 1; row <= 24; ++row) {
    // ASSERT ends the test at the first wrong cell, so a broken clear does not report up to 1920
    // failures.
    for (int column = 1; column <= 80; ++column) ASSERT_EQ(display.cell(row, column), (Cell{' ', 0x07}));
  }
  EXPECT_EQ(display.cell(25, 1), (Cell{'#', 0x4E}));
  display.clearRows(25, 25);
  EXPECT_EQ(display.cell(25, 80), (Cell{' ', 0x07}));
}

TEST(MemoryDisplay, WritePlainStartsAtTheVisibleCursorAndEndsThere) {
  MemoryDisplay display(80, 25);
  display.putCells(9, 1, "calculating.");
  // The twelve characters fill columns 1 to 12, so the text goes on at 13 and its seven characters
  // leave the cursor at 20.
  display.placeCursor(9, 13);
  display.writePlain("*Break*");
  EXPECT_EQ(display.rowText(9), padded("calculating.*Break*", 80));
  EXPECT_EQ(display.cursorRow(), 9);
  EXPECT_EQ(display.cursorColumn(), 20);

  display.writePlain("\r\nDivision by zero\r\n");
  EXPECT_EQ(display.rowText(10), padded("Division by zero", 80));
  EXPECT_EQ(display.cursorRow(), 11);
  EXPECT_EQ(display.cursorColumn(), 1);
}

TEST(MemoryDisplay, WritePlainLineFeedKeepsTheColumnAndControlsOtherThanCrLfAreGlyphs) {
  MemoryDisplay display(80, 25);
  display.placeCursor(2, 5);
  // LF alone moves down from column 7 without going back to column 1, so "cd" lands in columns 7
  // and 8. The bytes 7 and 8 take columns 9 and 10 as glyphs, which leaves the cursor at 11.
  display.writePlain("ab\ncd\x07\x08");
  EXPECT_EQ(display.rowText(2).substr(4, 2), "ab");
  EXPECT_EQ(display.rowText(3).substr(6, 4), "cd\x07\x08");
  EXPECT_EQ(display.bellCount(), 0);
  EXPECT_EQ(display.cursorColumn(), 11);
}

TEST(MemoryDisplay, WritePlainScrollsTheWholeScreenAtTheLastRow) {
  MemoryDisplay display(80, 25);
  labelRows(display);
  display.placeCursor(25, 3);
  // CR returns to column 1 first; the LF on row 25 then has no row below and scrolls all 25 rows.
  display.writePlain("\r\nHit");
  for (int row = 1; row <= 23; ++row) EXPECT_EQ(display.rowText(row), padded(label(row + 1), 80));
  EXPECT_EQ(display.rowText(24), padded(label(25), 80));  // the last row moved up too
  EXPECT_EQ(display.rowText(25), padded("Hit", 80));
  EXPECT_EQ(display.cursorRow(), 25);
  EXPECT_EQ(display.cursorColumn(), 4);
}

TEST(MemoryDisplay, WritePlainWrapsRightAfterTheLastColumn) {
  MemoryDisplay display(40, 25);
  display.placeCursor(24, 40);  // a pending wrap shows the cursor in the last column
  display.writePlain("*Break*");
  EXPECT_EQ(display.cell(24, 40).byte, '*');
  EXPECT_EQ(display.rowText(25), padded("Break*", 40));

  // Exactly a row's worth, then CR LF: the wrap has already moved down, so
  // the line end leaves one empty row, as the PC's teletype output does.
  display.clearRows(1, 25);
  display.placeCursor(1, 1);
  display.writePlain(std::string(40, 'x') + "\r\ny");
  EXPECT_EQ(display.rowText(1), std::string(40, 'x'));
  EXPECT_EQ(display.rowText(2), std::string(40, ' '));
  EXPECT_EQ(display.rowText(3), padded("y", 40));
}

TEST(MemoryDisplay, CursorShapeVisibilityAndBell) {
  MemoryDisplay display(80, 25);
  display.hideCursor();
  EXPECT_FALSE(display.cursorVisible());
  display.showCursor(CursorShape::halfBlock);
  EXPECT_TRUE(display.cursorVisible());
  EXPECT_EQ(display.cursorShape(), CursorShape::halfBlock);
  display.bell();
  display.bell();
  EXPECT_EQ(display.bellCount(), 2);
  display.flush();
  EXPECT_EQ(display.flushCount(), 1);
}

}  // namespace
}  // namespace zepra

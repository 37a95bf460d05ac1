#include "console/screen_grid.h"

#include <gtest/gtest.h>

#include <string>

namespace zepra {
namespace {

// Row r holds the letter 'a' + r - 1 in its first column and the row number
// after it, so every row is told apart.
std::string label(int row) {
  std::string text(1, static_cast<char>('a' + row - 1));
  text += std::to_string(row);
  return text;
}

void labelRows(ScreenGrid& display) {
  for (int row = 1; row <= display.rows(); ++row) display.putCells(row, 1, label(row));
}

std::string padded(const std::string& text, int width) {
  return text + std::string(static_cast<std::size_t>(width) - text.size(), ' ');
}

TEST(ScreenGrid, StartsBlankWithAVisibleCursor) {
  const ScreenGrid display(132, 43);
  EXPECT_EQ(display.width(), 132);
  EXPECT_EQ(display.rows(), 43);
  EXPECT_EQ(display.cell(43, 132), ' ');
  EXPECT_EQ(display.row(1), std::string(132, ' '));
  EXPECT_EQ(display.cursorRow(), 1);
  EXPECT_EQ(display.cursorColumn(), 1);
  EXPECT_TRUE(display.cursorVisible());
}

TEST(ScreenGrid, PutCellsPlacesEveryByteAsAGlyphAndStopsAtTheRightEdge) {
  ScreenGrid display(40, 25);
  display.fill('x');
  display.putCells(3, 38, std::string("\r\n\x07\x00Z", 5));
  EXPECT_EQ(display.row(3), std::string(37, 'x') + "\r\n\x07");
  EXPECT_EQ(display.cell(3, 38), '\r');
  EXPECT_EQ(display.cell(4, 1), 'x');  // nothing spilled onto the next row
  EXPECT_EQ(display.bellCount(), 0);
}

TEST(ScreenGrid, ScrollingTheWindowSparesTheLastRow) {
  ScreenGrid display(80, 25);
  labelRows(display);
  display.scrollUp(1, 24);
  for (int row = 1; row <= 23; ++row) EXPECT_EQ(display.row(row), padded(label(row + 1), 80));
  EXPECT_EQ(display.row(24), std::string(80, ' '));
  EXPECT_EQ(display.row(25), padded(label(25), 80));
}

TEST(ScreenGrid, ScrollingAnInnerRangeKeepsTheRowsAroundIt) {
  ScreenGrid display(40, 10);
  labelRows(display);
  display.scrollUp(3, 6);
  EXPECT_EQ(display.screenText(), "a1\nb2\nd4\ne5\nf6\n\ng7\nh8\ni9\nj10");
}

TEST(ScreenGrid, ClearRowsWritesBlanks) {
  ScreenGrid display(80, 25);
  display.fill('#');
  display.clearRows(1, 24);
  for (int row = 1; row <= 24; ++row) {
    for (int column = 1; column <= 80; ++column) ASSERT_EQ(display.cell(row, column), ' ');
  }
  EXPECT_EQ(display.cell(25, 1), '#');
  display.clearRows(25, 25);
  EXPECT_EQ(display.cell(25, 80), ' ');
}

TEST(ScreenGrid, WritePlainStartsAtTheVisibleCursorAndEndsThere) {
  ScreenGrid display(80, 25);
  display.putCells(9, 1, "calculating.");
  display.placeCursor(9, 13);
  display.writePlain("*Break*");
  EXPECT_EQ(display.row(9), padded("calculating.*Break*", 80));
  EXPECT_EQ(display.cursorRow(), 9);
  EXPECT_EQ(display.cursorColumn(), 20);

  display.writePlain("\r\nDivision by zero\r\n");
  EXPECT_EQ(display.row(10), padded("Division by zero", 80));
  EXPECT_EQ(display.cursorRow(), 11);
  EXPECT_EQ(display.cursorColumn(), 1);
}

TEST(ScreenGrid, WritePlainLineFeedKeepsTheColumnAndControlsOtherThanCrLfAreGlyphs) {
  ScreenGrid display(80, 25);
  display.placeCursor(2, 5);
  display.writePlain("ab\ncd\x07\x08");
  EXPECT_EQ(display.row(2).substr(4, 2), "ab");
  EXPECT_EQ(display.row(3).substr(6, 4), "cd\x07\x08");
  EXPECT_EQ(display.bellCount(), 0);
  EXPECT_EQ(display.cursorColumn(), 11);
}

TEST(ScreenGrid, WritePlainScrollsTheWholeScreenAtTheLastRow) {
  ScreenGrid display(80, 25);
  labelRows(display);
  display.placeCursor(25, 3);
  display.writePlain("\r\nHit");
  for (int row = 1; row <= 23; ++row) EXPECT_EQ(display.row(row), padded(label(row + 1), 80));
  EXPECT_EQ(display.row(24), padded(label(25), 80));  // the last row moved up too
  EXPECT_EQ(display.row(25), padded("Hit", 80));
  EXPECT_EQ(display.cursorRow(), 25);
  EXPECT_EQ(display.cursorColumn(), 4);
}

TEST(ScreenGrid, WritePlainWrapsRightAfterTheLastColumn) {
  ScreenGrid display(40, 25);
  display.placeCursor(24, 40);  // a pending wrap shows the cursor in the last column
  display.writePlain("*Break*");
  EXPECT_EQ(display.cell(24, 40), '*');
  EXPECT_EQ(display.row(25), padded("Break*", 40));

  // Exactly a row's worth, then CR LF: the wrap has already moved down, so
  // the line end leaves one empty row, as the PC's teletype output does.
  display.clearRows(1, 25);
  display.placeCursor(1, 1);
  display.writePlain(std::string(40, 'x') + "\r\ny");
  EXPECT_EQ(display.row(1), std::string(40, 'x'));
  EXPECT_EQ(display.row(2), std::string(40, ' '));
  EXPECT_EQ(display.row(3), padded("y", 40));
}

TEST(ScreenGrid, CursorShapeVisibilityAndBell) {
  ScreenGrid display(80, 25);
  display.hideCursor();
  EXPECT_FALSE(display.cursorVisible());
  display.showCursor(CursorShape::halfBlock);
  EXPECT_TRUE(display.cursorVisible());
  EXPECT_EQ(display.cursorShape(), CursorShape::halfBlock);
  display.bell();
  display.bell();
  EXPECT_EQ(display.bellCount(), 2U);
  EXPECT_EQ(display.takeBells(), 2U);
  EXPECT_EQ(display.takeBells(), 0U);
  display.flush();
  EXPECT_EQ(display.flushCount(), 1);
}

// One clipping rule: whatever lies outside the screen is left alone, the
// part of a run or a range on it is drawn, and the cursor stays on it.
TEST(ScreenGrid, WhatFallsOutsideTheScreenIsLeftAlone) {
  ScreenGrid display(10, 4);
  display.fill('.');
  display.putCells(2, -1, "abcd");  // "ab" lies left of column 1
  display.putCells(3, 8, "wxyz");   // "z" lies right of column 10
  display.putCells(0, 1, "no");
  display.putCells(5, 1, "no");
  display.putCells(1, 11, "no");
  EXPECT_EQ(display.screenText(), "..........\ncd........\n.......wxy\n..........");
  display.clearRows(4, 9);
  display.scrollUp(-3, 2);
  EXPECT_EQ(display.screenText(), "cd........\n\n.......wxy\n");
  display.placeCursor(0, 99);
  EXPECT_EQ(display.cursorRow(), 1);
  EXPECT_EQ(display.cursorColumn(), 10);
  display.placeCursor(9, -4);
  EXPECT_EQ(display.cursorRow(), 4);
  EXPECT_EQ(display.cursorColumn(), 1);
}

// The rows a platform draws again: every row an operation touched since
// it last took them, and none for what left the screen alone.
TEST(ScreenGrid, ChangedRowsSpanWhatWasTouchedSinceTheyWereTaken) {
  ScreenGrid display(80, 25);
  EXPECT_TRUE(display.takeChangedRows().empty());
  display.putCells(7, 1, "x");
  display.putCells(3, 80, "y");
  EXPECT_TRUE(display.changed());
  ScreenGrid::Rows rows = display.takeChangedRows();
  EXPECT_EQ(rows.top, 3);
  EXPECT_EQ(rows.bottom, 7);
  EXPECT_FALSE(display.changed());
  display.putCells(26, 1, "x");
  display.putCells(4, 81, "x");
  display.placeCursor(9, 9);
  display.hideCursor();
  EXPECT_TRUE(display.takeChangedRows().empty());
  display.scrollUp(1, 24);
  rows = display.takeChangedRows();
  EXPECT_EQ(rows.top, 1);
  EXPECT_EQ(rows.bottom, 24);
  display.clearRows(25, 25);
  display.writePlain("z");  // at the cursor, (9, 9)
  rows = display.takeChangedRows();
  EXPECT_EQ(rows.top, 9);
  EXPECT_EQ(rows.bottom, 25);
}

}  // namespace
}  // namespace zepra

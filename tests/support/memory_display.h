#pragma once
// A text-mode screen kept in memory, for tests: a grid of cells, each a byte
// and its attribute, and the cursor. It does what the PC's video memory and
// BIOS do, so the console code can be checked cell for cell without a
// terminal.

#include <string>
#include <string_view>
#include <vector>

#include "console/display.h"

namespace zepra {

struct Cell {
  unsigned char byte = ' ';
  unsigned char attribute = kNormalAttribute;

  static constexpr unsigned char kNormalAttribute = 0x07;  // light grey on black

  friend bool operator==(const Cell&, const Cell&) = default;
};

class MemoryDisplay final : public Display {
 public:
  // A screen of blanks with attribute 07, the cursor visible at (1, 1) as an
  // underline. Width and rows are 1 to 255.
  MemoryDisplay(int width, int rows);

  int width() const override { return width_; }
  int rows() const override { return rows_; }

  // Cells outside the screen are left alone: a byte past the right edge is
  // dropped, a row outside 1..rows is ignored.
  void putCells(int row, int column, std::string_view bytes) override;
  void scrollUp(int top, int bottom) override;
  void clearRows(int top, int bottom) override;

  void placeCursor(int row, int column) override;
  void showCursor(CursorShape shape) override;
  void hideCursor() override;

  void bell() override { ++bellCount_; }

  // The PC's teletype output: from the visible cursor, 0D goes to column 1,
  // 0A one row down (at the last row the whole screen scrolls up, the last
  // row included), and every other byte is a glyph that advances the cursor;
  // past the right edge it moves at once to column 1 of the next row. The
  // visible cursor ends where the output stopped.
  void writePlain(std::string_view bytes) override;

  void flush() override { ++flushCount_; }

  // For tests.
  // The cells of a row lie side by side: &cell(row, column) + k is the cell
  // k columns further right (the editor fuzzer reads rows so, after every key).
  const Cell& cell(int row, int column) const {
    return cells_[static_cast<std::size_t>((row - 1) * width_ + (column - 1))];
  }
  // The bytes of one row, all `width` of them.
  std::string rowText(int row) const;
  // The whole screen as text: each row without its trailing blanks, the
  // rows joined by line feeds (the last row has none).
  std::string screenText() const;
  // Sets every cell, to start from a screen that is not blank.
  void fill(unsigned char byte, unsigned char attribute);

  int cursorRow() const { return cursorRow_; }
  int cursorColumn() const { return cursorColumn_; }
  bool cursorVisible() const { return cursorVisible_; }
  CursorShape cursorShape() const { return cursorShape_; }
  int bellCount() const { return bellCount_; }
  int flushCount() const { return flushCount_; }

 private:
  Cell& at(int row, int column);
  void blankRow(int row);

  int width_;
  int rows_;
  std::vector<Cell> cells_;
  int cursorRow_ = 1;
  int cursorColumn_ = 1;
  bool cursorVisible_ = true;
  CursorShape cursorShape_ = CursorShape::underline;
  int bellCount_ = 0;
  int flushCount_ = 0;
};

}  // namespace zepra

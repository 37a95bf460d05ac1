#pragma once
// The screen as the program drew it, the one copy a platform keeps: a byte
// per cell in the edition's code page (every cell light grey on black, as
// display.h says), the visible cursor as asked for (place, shape and
// visibility), and the rows changed since the platform last took them.
//
// One clipping rule for every operation: what falls outside the screen is
// left alone (the cells of a run beyond either edge, rows outside 1..rows,
// the parts of a range outside the screen), and the cursor is kept on it.
//
// It is a Display of its own, on which flush() and bell() are only
// counted: the tests draw on it as the program draws on the platforms', and
// the platforms' displays keep one, drawing from it what changed.

#include <string>
#include <string_view>
#include <vector>

#include "console/display.h"

namespace zepra {

class ScreenGrid final : public Display {
 public:
  // A screen of blanks, `width` x `rows` (each kept within 1..255), the
  // cursor visible at (1, 1) as an underline.
  ScreenGrid(int width, int rows);

  int width() const override { return width_; }
  int rows() const override { return rows_; }

  void putCells(int row, int column, std::string_view bytes) override;
  void scrollUp(int top, int bottom) override;
  void clearRows(int top, int bottom) override;
  void placeCursor(int row, int column) override;
  void showCursor(CursorShape shape) override;
  void hideCursor() override;
  void bell() override { ++bells_; }
  // The PC's teletype from the visible cursor (display.h), which ends where
  // the output stopped.
  void writePlain(std::string_view bytes) override;
  void flush() override { ++flushes_; }

  // The cells of a row, all `width` of them; rows lie one after another in
  // memory, so cells() + (row - 1) * width() is the row's first cell.
  std::string_view row(int row) const;
  const unsigned char* cells() const { return cells_.data(); }
  unsigned char cell(int row, int column) const { return *at(row, column); }
  // The whole screen as text: each row without its trailing blanks, the
  // rows joined by line feeds (the last row has none).
  std::string screenText() const;
  // Sets every cell to `byte` (a screen that held something before).
  void fill(unsigned char byte);

  int cursorRow() const { return cursorRow_; }
  int cursorColumn() const { return cursorColumn_; }
  bool cursorVisible() const { return cursorVisible_; }
  CursorShape cursorShape() const { return cursorShape_; }

  // The rows changed since the last call, top..bottom; {0, 0} when none.
  struct Rows {
    int top = 0;
    int bottom = 0;
    bool empty() const { return top == 0; }
  };
  Rows takeChangedRows();
  bool changed() const { return changedTop_ != 0; }
  // The bells rung since the last call.
  unsigned takeBells();
  unsigned bellCount() const { return bells_; }
  int flushCount() const { return flushes_; }

 private:
  unsigned char* at(int row, int column) {
    return &cells_[static_cast<std::size_t>((row - 1) * width_ + (column - 1))];
  }
  const unsigned char* at(int row, int column) const {
    return &cells_[static_cast<std::size_t>((row - 1) * width_ + (column - 1))];
  }
  void markRows(int top, int bottom);

  int width_;
  int rows_;
  std::vector<unsigned char> cells_;
  int changedTop_ = 0;
  int changedBottom_ = 0;
  int cursorRow_ = 1;
  int cursorColumn_ = 1;
  bool cursorVisible_ = true;
  CursorShape cursorShape_ = CursorShape::underline;
  unsigned bells_ = 0;
  int flushes_ = 0;
};

}  // namespace zepra

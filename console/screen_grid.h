#pragma once
// The screen as the program drew it, the one copy a platform keeps: its
// cells, the visible cursor as asked for (place, shape and visibility), and
// the rows changed since the platform last took them.
//
// One clipping rule for every operation: what falls outside the screen is
// left alone (the cells of a run beyond either edge, rows outside 1..rows,
// the parts of a range outside the screen), and the cursor is kept on it.
//
// CellGrid holds cells of any type: ScreenGrid a byte of the edition's
// code page per cell (every cell light grey on black, as display.h says);
// the Windows console the UTF-16 character it shows, so that what the
// window held at start-up stays where the program has not drawn.

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/display.h"

namespace zepra {

template <class Cell>
class CellGrid {
 public:
  static constexpr int kMaxDimension = 255;
  static constexpr Cell kBlank = Cell(' ');

  // A screen of blanks, `width` x `rows` (each kept within 1..255), the
  // cursor visible at (1, 1) as an underline.
  CellGrid(int width, int rows)
      : width_(std::clamp(width, 1, kMaxDimension)),
        rows_(std::clamp(rows, 1, kMaxDimension)),
        cells_(static_cast<std::size_t>(width_ * rows_), kBlank) {}

  int width() const { return width_; }
  int rows() const { return rows_; }

  // The cells of `run` into one row from (row, column).
  void put(int row, int column, std::basic_string_view<Cell> run) {
    if (row < 1 || row > rows_) return;
    const int first = std::max(column, 1);
    const int last = std::min(column + static_cast<int>(run.size()) - 1, width_);
    if (first > last) return;
    std::copy_n(run.begin() + (first - column), last - first + 1, at(row, first));
    markRows(row, row);
  }
  // Moves rows top+1..bottom up by one and blanks row bottom.
  void scrollUp(int top, int bottom) {
    top = std::max(top, 1);
    bottom = std::min(bottom, rows_);
    if (top > bottom) return;
    std::copy(at(top, 1) + width_, at(bottom, 1) + width_, at(top, 1));
    std::fill_n(at(bottom, 1), width_, kBlank);
    markRows(top, bottom);
  }
  void clearRows(int top, int bottom) {
    top = std::max(top, 1);
    bottom = std::min(bottom, rows_);
    if (top > bottom) return;
    std::fill(at(top, 1), at(bottom, 1) + width_, kBlank);
    markRows(top, bottom);
  }
  // Sets every cell to `cell` (a screen that held something before).
  void fill(Cell cell) {
    std::fill(cells_.begin(), cells_.end(), cell);
    markRows(1, rows_);
  }

  void placeCursor(int row, int column) {
    cursorRow_ = std::clamp(row, 1, rows_);
    cursorColumn_ = std::clamp(column, 1, width_);
  }
  void showCursor(CursorShape shape) {
    cursorVisible_ = true;
    cursorShape_ = shape;
  }
  void hideCursor() { cursorVisible_ = false; }
  int cursorRow() const { return cursorRow_; }
  int cursorColumn() const { return cursorColumn_; }
  bool cursorVisible() const { return cursorVisible_; }
  CursorShape cursorShape() const { return cursorShape_; }

  // The cells of a row, all `width` of them; rows lie one after another in
  // memory, so cells() + (row - 1) * width() is the row's first cell.
  std::basic_string_view<Cell> row(int row) const {
    return {at(row, 1), static_cast<std::size_t>(width_)};
  }
  // The cells of rows top..bottom, one after another.
  std::basic_string_view<Cell> rowsFrom(int top, int bottom) const {
    return {at(top, 1), static_cast<std::size_t>((bottom - top + 1) * width_)};
  }
  const Cell* cells() const { return cells_.data(); }

  // The rows changed since the last call, top..bottom; {0, 0} when none.
  struct Rows {
    int top = 0;
    int bottom = 0;
    bool empty() const { return top == 0; }
  };
  Rows takeChangedRows() {
    return {std::exchange(changedTop_, 0), std::exchange(changedBottom_, 0)};
  }
  bool changed() const { return changedTop_ != 0; }

 private:
  Cell* at(int row, int column) {
    return &cells_[static_cast<std::size_t>((row - 1) * width_ + (column - 1))];
  }
  const Cell* at(int row, int column) const {
    return &cells_[static_cast<std::size_t>((row - 1) * width_ + (column - 1))];
  }
  void markRows(int top, int bottom) {
    changedTop_ = changedTop_ == 0 ? top : std::min(changedTop_, top);
    changedBottom_ = std::max(changedBottom_, bottom);
  }

  int width_;
  int rows_;
  std::vector<Cell> cells_;
  int changedTop_ = 0;
  int changedBottom_ = 0;
  int cursorRow_ = 1;
  int cursorColumn_ = 1;
  bool cursorVisible_ = true;
  CursorShape cursorShape_ = CursorShape::underline;
};

// The grid of bytes as a Display of its own, on which flush() and bell()
// are only counted: the tests draw on it as the program draws on the
// platforms', and the platforms' displays keep one, drawing from it what
// changed.
class ScreenGrid final : public Display, public CellGrid<char> {
 public:
  ScreenGrid(int width, int rows) : CellGrid(width, rows) {}

  int width() const override { return CellGrid::width(); }
  int rows() const override { return CellGrid::rows(); }
  void putCells(int row, int column, std::string_view bytes) override { put(row, column, bytes); }
  void scrollUp(int top, int bottom) override { CellGrid::scrollUp(top, bottom); }
  void clearRows(int top, int bottom) override { CellGrid::clearRows(top, bottom); }
  void placeCursor(int row, int column) override { CellGrid::placeCursor(row, column); }
  void showCursor(CursorShape shape) override { CellGrid::showCursor(shape); }
  void hideCursor() override { CellGrid::hideCursor(); }
  void bell() override { ++bells_; }
  // The PC's teletype from the visible cursor (display.h), which ends where
  // the output stopped.
  void writePlain(std::string_view bytes) override;
  void flush() override { ++flushes_; }

  unsigned char cell(int row, int column) const {
    return static_cast<unsigned char>(this->row(row)[static_cast<std::size_t>(column - 1)]);
  }
  // The whole screen as text: each row without its trailing blanks, the
  // rows joined by line feeds (the last row has none).
  std::string screenText() const;

  // The bells rung since the last call.
  unsigned takeBells() { return std::exchange(bells_, 0U); }
  unsigned bellCount() const { return bells_; }
  int flushCount() const { return flushes_; }

 private:
  unsigned bells_ = 0;
  int flushes_ = 0;
};

}  // namespace zepra

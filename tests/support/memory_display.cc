/*
 * Holds the screen as one vector of cells, row after row, addressed by rows and columns that count
 * from 1. at() does no range check, so the writing methods clip or clamp their arguments before
 * using it. writePlain hands the display itself and the cursor position to writeTeletype.
 */
#include "tests/support/memory_display.h"

#include <algorithm>

namespace zepra {

// cells_ is sized from the clamped width_ and rows_, so those two members must stay declared
// before it. A size of 0 becomes 1, which keeps the starting cursor at (1, 1) on the screen.
MemoryDisplay::MemoryDisplay(int width, int rows)
    : width_(std::clamp(width, 1, 255)),
      rows_(std::clamp(rows, 1, 255)),
      cells_(static_cast<std::size_t>(width_ * rows_)) {}

Cell& MemoryDisplay::at(int row, int column) {
  // With 80 columns, row 2, column 1 is index 80.
  return cells_[static_cast<std::size_t>((row - 1) * width_ + (column - 1))];
}

void MemoryDisplay::putCells(int row, int column, std::string_view bytes) {
  if (row < 1 || row > rows_ || column < 1) return;
  for (const char byte : bytes) {
    if (column > width_) break;
    at(row, column++) = Cell{static_cast<unsigned char>(byte), Cell::kNormalAttribute};
  }
}

void MemoryDisplay::blankRow(int row) {
  for (int column = 1; column <= width_; ++column) at(row, column) = Cell{};
}

void MemoryDisplay::scrollUp(int top, int bottom) {
  top = std::max(top, 1);
  bottom = std::min(bottom, rows_);
  if (top > bottom) return;
  // Going downwards reads each row before it is overwritten; going upwards would copy the bottom
  // row into all the others. When top equals bottom, the loop does nothing and the row is just
  // blanked.
  for (int row = top; row < bottom; ++row) {
    for (int column = 1; column <= width_; ++column) at(row, column) = at(row + 1, column);
  }
  blankRow(bottom);
}

void MemoryDisplay::clearRows(int top, int bottom) {
  for (int row = std::max(top, 1); row <= std::min(bottom, rows_); ++row) blankRow(row);
}

void MemoryDisplay::placeCursor(int row, int column) {
  cursorRow_ = std::clamp(row, 1, rows_);
  cursorColumn_ = std::clamp(column, 1, width_);
}

void MemoryDisplay::showCursor(CursorShape shape) {
  cursorVisible_ = true;
  cursorShape_ = shape;
}

void MemoryDisplay::hideCursor() { cursorVisible_ = false; }

void MemoryDisplay::writePlain(std::string_view bytes) {
  writeTeletype(*this, cursorRow_, cursorColumn_, bytes);
}

std::string MemoryDisplay::rowText(int row) const {
  std::string text;
  text.reserve(static_cast<std::size_t>(width_));
  for (int column = 1; column <= width_; ++column) text += static_cast<char>(cell(row, column).byte);
  return text;
}

std::string MemoryDisplay::screenText() const {
  std::string text;
  for (int row = 1; row <= rows_; ++row) {
    std::string line = rowText(row);
    // In a row of blanks nothing is found, and npos + 1 wraps to 0, so the whole line is erased.
    line.erase(line.find_last_not_of(' ') + 1);
    if (row > 1) text += '\n';
    text += line;
  }
  return text;
}

void MemoryDisplay::fill(unsigned char byte, unsigned char attribute) {
  std::fill(cells_.begin(), cells_.end(), Cell{byte, attribute});
}

}  // namespace zepra

#include "console/screen_grid.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace zepra {
namespace {

constexpr int kMaxDimension = 255;
constexpr unsigned char kBlank = ' ';

}  // namespace

ScreenGrid::ScreenGrid(int width, int rows)
    : width_(std::clamp(width, 1, kMaxDimension)),
      rows_(std::clamp(rows, 1, kMaxDimension)),
      cells_(static_cast<std::size_t>(width_ * rows_), kBlank) {}

void ScreenGrid::markRows(int top, int bottom) {
  if (changedTop_ == 0) {
    changedTop_ = top;
    changedBottom_ = bottom;
  } else {
    changedTop_ = std::min(changedTop_, top);
    changedBottom_ = std::max(changedBottom_, bottom);
  }
}

void ScreenGrid::putCells(int row, int column, std::string_view bytes) {
  if (row < 1 || row > rows_) return;
  // The part of the run that lies on the row.
  const int first = std::max(column, 1);
  const int last = std::min(column + static_cast<int>(bytes.size()) - 1, width_);
  if (first > last) return;
  std::memcpy(at(row, first), bytes.data() + (first - column),
              static_cast<std::size_t>(last - first + 1));
  markRows(row, row);
}

void ScreenGrid::scrollUp(int top, int bottom) {
  top = std::max(top, 1);
  bottom = std::min(bottom, rows_);
  if (top > bottom) return;
  const auto width = static_cast<std::size_t>(width_);
  if (top < bottom) {
    std::memmove(at(top, 1), at(top + 1, 1), static_cast<std::size_t>(bottom - top) * width);
  }
  std::memset(at(bottom, 1), kBlank, width);
  markRows(top, bottom);
}

void ScreenGrid::clearRows(int top, int bottom) {
  top = std::max(top, 1);
  bottom = std::min(bottom, rows_);
  if (top > bottom) return;
  std::memset(at(top, 1), kBlank,
              static_cast<std::size_t>(bottom - top + 1) * static_cast<std::size_t>(width_));
  markRows(top, bottom);
}

void ScreenGrid::placeCursor(int row, int column) {
  cursorRow_ = std::clamp(row, 1, rows_);
  cursorColumn_ = std::clamp(column, 1, width_);
}

void ScreenGrid::showCursor(CursorShape shape) {
  cursorVisible_ = true;
  cursorShape_ = shape;
}

void ScreenGrid::hideCursor() { cursorVisible_ = false; }

void ScreenGrid::writePlain(std::string_view bytes) {
  writeTeletype(*this, cursorRow_, cursorColumn_, bytes);
}

std::string_view ScreenGrid::row(int row) const {
  return {reinterpret_cast<const char*>(at(row, 1)), static_cast<std::size_t>(width_)};
}

std::string ScreenGrid::screenText() const {
  std::string text;
  for (int r = 1; r <= rows_; ++r) {
    std::string_view line = row(r);
    const std::size_t end = line.find_last_not_of(' ');
    line = end == std::string_view::npos ? std::string_view() : line.substr(0, end + 1);
    if (r > 1) text += '\n';
    text += line;
  }
  return text;
}

void ScreenGrid::fill(unsigned char byte) {
  std::fill(cells_.begin(), cells_.end(), byte);
  markRows(1, rows_);
}

ScreenGrid::Rows ScreenGrid::takeChangedRows() {
  const Rows rows{changedTop_, changedBottom_};
  changedTop_ = 0;
  changedBottom_ = 0;
  return rows;
}

unsigned ScreenGrid::takeBells() { return std::exchange(bells_, 0U); }

}  // namespace zepra

/*
 * Adds teletype output that carries the visible cursor along, and reads the cells back as text.
 */
#include "console/screen_grid.h"

namespace zepra {

void ScreenGrid::writePlain(std::string_view bytes) {
  int row = cursorRow();
  int column = cursorColumn();
  writeTeletype(*this, row, column, bytes);
  CellGrid::placeCursor(row, column);
}

std::string ScreenGrid::screenText() const {
  std::string text;
  for (int r = 1; r <= rows(); ++r) {
    std::string_view line = row(r);
    const std::size_t end = line.find_last_not_of(' ');
    line = end == std::string_view::npos ? std::string_view() : line.substr(0, end + 1);
    // Blank rows keep their line feed: three rows with only "A" in the first give "A" and two line
    // feeds.
    if (r > 1) text += '\n';
    text += line;
  }
  return text;
}

}  // namespace zepra

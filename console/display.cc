/*
 * Runs the teletype rule on a display's own cells, drawing byte by byte and scrolling all its
 * rows.
 */
#include "console/display.h"

namespace zepra {

void writeTeletype(Display& display, int& row, int& column, std::string_view bytes) {
  teletype(
      bytes, display.width(), display.rows(), row, column,
      [&](int r, int c, const char& byte) { display.putCells(r, c, std::string_view(&byte, 1)); },
      [&] { display.scrollUp(1, display.rows()); });
}

}  // namespace zepra

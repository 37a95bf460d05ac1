#include "console/display.h"

namespace zepra {

namespace {

void lineFeed(Display& display, int& row) {
  if (row < display.rows()) {
    ++row;
  } else {
    display.scrollUp(1, display.rows());
  }
}

}  // namespace

void writeTeletype(Display& display, int& row, int& column, std::string_view bytes) {
  for (const char byte : bytes) {
    if (byte == '\r') {
      column = 1;
    } else if (byte == '\n') {
      lineFeed(display, row);
    } else {
      display.putCells(row, column, std::string_view(&byte, 1));
      if (++column > display.width()) {
        column = 1;
        lineFeed(display, row);
      }
    }
  }
}

}  // namespace zepra

#pragma once
// The few calls of the Windows console that the screen makes, as an
// interface: the real console (win32_console.h) and the tests' fake both
// implement it, so that the screen's logic runs without the console.
// Rows and columns count from 1 within the window found at start-up.

#include <string>
#include <string_view>

namespace zepra {

// The screen's window and cursor as found at start-up.
struct ConsoleStart {
  int width = 80;
  int rows = 25;
  int cursorRow = 1;
  int cursorColumn = 1;
  // The window's characters, row after row (width x rows); shorter is blank.
  std::u16string cells;
  // The cursor as the user had it: its size (percent of the cell, 1-100)
  // and visibility.
  int cursorSize = 25;
  bool cursorVisible = true;
};

class ConsoleApi {
 public:
  virtual ~ConsoleApi() = default;
  // Writes rows top..bottom, every cell light grey on black (attribute 07):
  // `cells` holds width x (bottom - top + 1) characters. One call.
  virtual void writeRows(int top, int bottom, std::u16string_view cells) = 0;
  virtual void setCursorPosition(int row, int column) = 0;
  // The cursor's size (percent of the cell, 1-100) and visibility.
  virtual void setCursorInfo(int size, bool visible) = 0;
  // The bell character written through the console's own output.
  virtual void bell() = 0;
  // A monotonic clock in milliseconds (its resolution may be coarse, some
  // 16 ms), for the screen's frames.
  virtual long long milliseconds() = 0;
};

}  // namespace zepra

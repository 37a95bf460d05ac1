#pragma once
// The text-mode screen: a grid of cells, each a byte of the edition's code page
// shown light grey on black (attribute 0x07), with a cursor. Rows and columns
// count from 1. The writer, the line editor and the failure reports draw
// through this interface; the terminal and an in-memory grid implement it.

#include <string_view>

namespace zepra {

enum class CursorShape {
  underline,  // the bottom scan line of the cell: overwrite mode
  halfBlock,  // from the middle scan line to the bottom: insert mode
};

class Display {
 public:
  virtual ~Display() = default;

  // Geometry as found at start-up: 1 to 255 each.
  virtual int width() const = 0;
  virtual int rows() const = 0;

  // Places the bytes into consecutive cells of one row, starting at
  // (row, column); the caller keeps them within the row. Every byte is a
  // glyph, control codes included.
  virtual void putCells(int row, int column, std::string_view bytes) = 0;
  // Moves rows top+1..bottom up by one and blanks row bottom; rows outside
  // top..bottom keep their contents.
  virtual void scrollUp(int top, int bottom) = 0;
  // Writes a blank into every cell of rows top..bottom.
  virtual void clearRows(int top, int bottom) = 0;

  // The visible cursor.
  virtual void placeCursor(int row, int column) = 0;
  virtual void showCursor(CursorShape shape) = 0;
  virtual void hideCursor() = 0;

  virtual void bell() = 0;

  // Plain console output, as the failure reports use it: bytes from the
  // visible cursor on, carriage return and line feed acting as controls, the
  // whole screen (the last row included) scrolling at its bottom.
  virtual void writePlain(std::string_view bytes) = 0;

  // Sends everything drawn so far: before the program waits (for a key, a
  // pause, the idle pause of the key request), before a report and at the
  // end.
  virtual void flush() = 0;
  // The end of a screen update that no wait follows (a printed item, a
  // progress dot). A display that gathers its output may keep it for a
  // short frame, so that a long run of updates costs a send per frame;
  // by default it is a flush().
  virtual void flushFrame() { flush(); }
};

// The PC's teletype rule, from (row, column) of a screen `width` by `rows`:
// 0D goes to column 1, 0A one row down, and every other byte is put(row,
// column, byte) and advances the position; past the right edge it moves at
// once to column 1 of the next row. Down from the last row, scroll() moves
// the whole screen up instead, the last row included. `row` and `column`
// end where the output stopped.
template <class Put, class Scroll>
void teletype(std::string_view bytes, int width, int rows, int& row, int& column, Put put,
              Scroll scroll) {
  const auto lineFeed = [&] {
    if (row < rows) {
      ++row;
    } else {
      scroll();
    }
  };
  for (const char& byte : bytes) {
    if (byte == '\r') {
      column = 1;
    } else if (byte == '\n') {
      lineFeed();
    } else {
      put(row, column, byte);
      if (++column > width) {
        column = 1;
        lineFeed();
      }
    }
  }
}

// The teletype on a display that keeps its own cells (the in-memory grid,
// the Windows console), through putCells and scrollUp.
void writeTeletype(Display& display, int& row, int& column, std::string_view bytes);

// The display when there is no terminal at all: 80 by 25, and every operation
// does nothing.
class NoDisplay final : public Display {
 public:
  int width() const override { return 80; }
  int rows() const override { return 25; }
  void putCells(int, int, std::string_view) override {}
  void scrollUp(int, int) override {}
  void clearRows(int, int) override {}
  void placeCursor(int, int) override {}
  void showCursor(CursorShape) override {}
  void hideCursor() override {}
  void bell() override {}
  void writePlain(std::string_view) override {}
  void flush() override {}
};

}  // namespace zepra

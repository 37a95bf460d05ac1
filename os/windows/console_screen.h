#pragma once
// The text-mode screen on a Windows console, drawn with the console API.
//
// The window as found at start-up is the screen; its size never changes
// (a window resized later keeps being drawn with the first size, at most
// 255 x 255, at least 2 rows). The screen keeps a copy of every cell (seeded
// with what the window showed) and the rows changed since the last flush;
// flush() writes those rows with one call, then the cursor. As on a Linux
// terminal the output is sent in frames: at every wait (flush()), and while
// the program prints without waiting once a frame's time has passed
// (flushFrame()), so that a long search's dots cost a few calls a frame
// instead of a few a dot. Each byte shows
// the Unicode character of its glyph in the edition's code page, the same
// character the Linux build sends to a UTF-8 terminal, so the console's own
// code page plays no part and is never changed.
//
// Cursor shapes: the underline is a cursor of kUnderlineSize percent of the
// cell (conhost draws it as the bottom scan lines), the half block one of
// kHalfBlockSize percent. restore() puts back the size and visibility the
// user had.

#include <string>
#include <string_view>

#include "console/code_page.h"
#include "console/display.h"
#include "console/frame_pacer.h"
#include "console/screen_grid.h"
#include "os/windows/console_api.h"

namespace zepra {

inline constexpr int kUnderlineSize = 12;
inline constexpr int kHalfBlockSize = 50;

class ConsoleScreen final : public Display {
 public:
  ConsoleScreen(ConsoleApi& api, CodePage page, const ConsoleStart& start);
  ~ConsoleScreen() override;  // restore()
  ConsoleScreen(const ConsoleScreen&) = delete;
  ConsoleScreen& operator=(const ConsoleScreen&) = delete;

  int width() const override { return grid_.width(); }
  int rows() const override { return grid_.rows(); }

  void putCells(int row, int column, std::string_view bytes) override;
  void scrollUp(int top, int bottom) override;
  void clearRows(int top, int bottom) override;

  // The cursor calls and the bell take effect at the next flush().
  void placeCursor(int row, int column) override;
  void showCursor(CursorShape shape) override;
  void hideCursor() override;
  void bell() override;

  // Teletype output from the visible cursor: 0D to column 1, 0A one row
  // down (scrolling the whole window at its last row), a wrap to the next
  // row right after the last column; the cursor ends behind the text.
  void writePlain(std::string_view bytes) override;

  void flush() override;
  // Flushes once kFrameMilliseconds have passed since the first
  // flushFrame() that found changes unsent (FramePacer); otherwise keeps
  // them for a later call. A change of the cursor alone waits for the next flush().
  // The screen's first change (the run's screen clear) is sent at once,
  // on its own: Wine's console on a Unix terminal draws its first update
  // from wherever the terminal's cursor stands, and a blank screen first
  // scrolls the terminal's old text away.
  void flushFrame() override;

  static constexpr long long kFrameMilliseconds = 16;

  // The end of the program: flushes, then shows the cursor with the size
  // and visibility found at start-up, where the visible cursor stands.
  // Only the first call acts.
  void restore();

 private:
  ConsoleApi& api_;
  CodePage page_;
  ConsoleStart start_;
  // The characters the console shows once the changed rows are written,
  // seeded with what the window showed at start-up, and the cursor as
  // asked for.
  CellGrid<char16_t> grid_;
  unsigned bells_ = 0;
  FramePacer pacer_{kFrameMilliseconds};
  bool sentAny_ = false;
  bool restored_ = false;

  // The cursor's size as asked for, and the cursor as the console has it
  // (size 0: unknown).
  int cursorSize_;
  int shownRow_;
  int shownColumn_;
  bool shownVisible_;
  int shownSize_;
};

}  // namespace zepra

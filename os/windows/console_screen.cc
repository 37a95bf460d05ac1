/*
 * Keeps the wanted screen in a cell grid and brings the console up to date with it in batches.
 * Drawing calls change only the grid, the wanted cursor size or the count of bells; flush()
 * compares these with what the console was last given and sends the difference. flushFrame() is
 * the paced way into flush(), and restore() ends the run through it as well. The ConsoleApi is
 * held by reference and must outlive the screen, whose destructor still calls it.
 */
#include "os/windows/console_screen.h"

#include <algorithm>
#include <array>

namespace zepra {
namespace {

constexpr int kMinRows = 2;

}  // namespace

ConsoleScreen::ConsoleScreen(ConsoleApi& api, CodePage page, const ConsoleStart& start)
    : api_(api),
      page_(page),
      start_(start),
      grid_(start.width, std::max(start.rows, kMinRows)),
      cursorSize_(start.cursorSize),
      shownVisible_(start.cursorVisible),
      shownSize_(start.cursorSize) {
  grid_.placeCursor(start.cursorRow, start.cursorColumn);
  if (!start.cursorVisible) grid_.hideCursor();
  // Read back from the grid, so that the first flush() sends no cursor move unless something has
  // moved it since.
  shownRow_ = grid_.cursorRow();
  shownColumn_ = grid_.cursorColumn();
  // The start-up window may be wider or taller than the screen used.
  const auto startWidth = static_cast<std::size_t>(std::max(start.width, 1));
  const auto width = static_cast<std::size_t>(grid_.width());
  for (int row = 1; row <= grid_.rows(); ++row) {
    // The stride is the window's own width, not the grid's: in a window 300 wide, row 2 begins at
    // cell 300 however narrow the grid is.
    const std::size_t at = static_cast<std::size_t>(row - 1) * startWidth;
    if (start.width >= 1 && at < start.cells.size()) {
      grid_.put(row, 1, std::u16string_view(start.cells).substr(at, std::min(width, startWidth)));
    }
  }
  grid_.takeChangedRows();  // nothing drawn yet
}

ConsoleScreen::~ConsoleScreen() { restore(); }

void ConsoleScreen::putCells(int row, int column, std::string_view bytes) {
  std::array<char16_t, CellGrid<char16_t>::kMaxDimension> glyphs{};
  const std::size_t count = std::min(bytes.size(), glyphs.size());
  for (std::size_t i = 0; i < count; ++i) {
    glyphs[i] = static_cast<char16_t>(glyphCodePoint(page_, static_cast<unsigned char>(bytes[i])));
  }
  grid_.put(row, column, std::u16string_view(glyphs.data(), count));
}

void ConsoleScreen::scrollUp(int top, int bottom) { grid_.scrollUp(top, bottom); }

void ConsoleScreen::clearRows(int top, int bottom) { grid_.clearRows(top, bottom); }

void ConsoleScreen::placeCursor(int row, int column) { grid_.placeCursor(row, column); }

void ConsoleScreen::showCursor(CursorShape shape) {
  grid_.showCursor(shape);
  cursorSize_ = shape == CursorShape::underline ? kUnderlineSize : kHalfBlockSize;
}

void ConsoleScreen::hideCursor() { grid_.hideCursor(); }

void ConsoleScreen::bell() { ++bells_; }

void ConsoleScreen::writePlain(std::string_view bytes) {
  int row = grid_.cursorRow();
  int column = grid_.cursorColumn();
  writeTeletype(*this, row, column, bytes);
  grid_.placeCursor(row, column);
}

void ConsoleScreen::flushFrame() {
  if (!grid_.changed() && bells_ == 0) return;
  if (!sentAny_) {
    flush();
    return;
  }
  if (pacer_.due(api_.milliseconds())) flush();
}

void ConsoleScreen::flush() {
  // Called even when no row has changed, so that any flush() restarts the frame's timing.
  pacer_.sent();
  if (const auto rows = grid_.takeChangedRows(); !rows.empty()) {
    sentAny_ = true;
    api_.writeRows(rows.top, rows.bottom, grid_.rowsFrom(rows.top, rows.bottom));
  }
  for (; bells_ > 0; --bells_) api_.bell();
  const int row = grid_.cursorRow();
  const int column = grid_.cursorColumn();
  if (row != shownRow_ || column != shownColumn_) {
    api_.setCursorPosition(row, column);
    shownRow_ = row;
    shownColumn_ = column;
  }
  const bool visible = grid_.cursorVisible();
  // A new size for a hidden cursor is held back until the cursor is shown again.
  if (visible != shownVisible_ || (visible && cursorSize_ != shownSize_)) {
    api_.setCursorInfo(cursorSize_, visible);
    shownVisible_ = visible;
    shownSize_ = cursorSize_;
  }
}

void ConsoleScreen::restore() {
  // The destructor calls this again after an explicit call; the second must send nothing.
  if (restored_) return;
  restored_ = true;
  if (start_.cursorVisible) {
    grid_.showCursor(CursorShape::underline);
  } else {
    grid_.hideCursor();
  }
  cursorSize_ = start_.cursorSize;
  flush();
  // flush() sends no size while the cursor stays hidden, so a user's hidden cursor gets its old
  // size back here.
  if (shownSize_ != start_.cursorSize) api_.setCursorInfo(start_.cursorSize, start_.cursorVisible);
}

}  // namespace zepra

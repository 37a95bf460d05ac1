/*
 * Draws the text screen into a copy of the console's cells and sends the console only what
 * changed. The drawing calls alter the copy and widen one span of changed rows, while the cursor
 * and bell calls just record what is wanted. flush() sends the rows, then the bells, then the
 * cursor where it differs from what the console has; flushFrame() decides whether it is time for
 * that. restore() makes the last flush with the cursor found at start-up.
 */
#include "os/windows/console_screen.h"

#include <algorithm>

namespace zepra {
namespace {

constexpr int kMaxDimension = 255;
constexpr int kMinRows = 2;

}  // namespace

// The cursor is clamped against rows_ and width_, so those members must stay declared before it.
ConsoleScreen::ConsoleScreen(ConsoleApi& api, CodePage page, const ConsoleStart& start)
    : api_(api),
      page_(page),
      width_(std::clamp(start.width, 1, kMaxDimension)),
      rows_(std::clamp(start.rows, kMinRows, kMaxDimension)),
      start_(start),
      cursorRow_(std::clamp(start.cursorRow, 1, rows_)),
      cursorColumn_(std::clamp(start.cursorColumn, 1, width_)),
      cursorVisible_(start.cursorVisible),
      cursorSize_(start.cursorSize),
      shownRow_(cursorRow_),
      shownColumn_(cursorColumn_),
      shownVisible_(start.cursorVisible),
      shownSize_(start.cursorSize) {
  cells_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(rows_), u' ');
  // The start-up window may be wider or taller than the screen used.
  const auto startWidth = static_cast<std::size_t>(std::max(start.width, 1));
  for (int row = 1; row <= rows_; ++row) {
    for (int column = 1; column <= width_; ++column) {
      // Indexed by the window's own width, not width_: in a window 300 wide, row 2 starts at 300
      // here but at 255 in cells_.
      const std::size_t at = static_cast<std::size_t>(row - 1) * startWidth +
                             static_cast<std::size_t>(column - 1);
      if (at < start.cells.size() && column <= start.width) cell(row, column) = start.cells[at];
    }
  }
}

ConsoleScreen::~ConsoleScreen() { restore(); }

char16_t& ConsoleScreen::cell(int row, int column) {
  return cells_[static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(width_) +
                static_cast<std::size_t>(column - 1)];
}

void ConsoleScreen::markRows(int top, int bottom) {
  // Changes in rows 3 and 20 make the span 3 to 20; the rows between are sent again unchanged, for
  // the sake of a single call.
  if (dirtyTop_ == 0) {
    dirtyTop_ = top;
    dirtyBottom_ = bottom;
  } else {
    dirtyTop_ = std::min(dirtyTop_, top);
    dirtyBottom_ = std::max(dirtyBottom_, bottom);
  }
}

void ConsoleScreen::putCells(int row, int column, std::string_view bytes) {
  if (row < 1 || row > rows_) return;
  for (const char byte : bytes) {
    if (column > width_) break;
    // Bytes left of the window are skipped but still counted: from column -1 the third byte lands
    // in column 1.
    if (column >= 1) {
      cell(row, column) =
          static_cast<char16_t>(glyphCodePoint(page_, static_cast<unsigned char>(byte)));
    }
    ++column;
  }
  markRows(row, row);
}

void ConsoleScreen::scrollUp(int top, int bottom) {
  top = std::max(top, 1);
  bottom = std::min(bottom, rows_);
  if (top > bottom) return;
  const auto width = static_cast<std::ptrdiff_t>(width_);
  const auto first = cells_.begin() + (top - 1) * width;
  const auto last = cells_.begin() + bottom * width;
  // The target lies before the source, so the forward move is sound; with a single row it moves
  // nothing and the fill blanks it.
  std::move(first + width, last, first);
  std::fill(last - width, last, u' ');
  markRows(top, bottom);
}

void ConsoleScreen::clearRows(int top, int bottom) {
  top = std::max(top, 1);
  bottom = std::min(bottom, rows_);
  if (top > bottom) return;
  const auto width = static_cast<std::ptrdiff_t>(width_);
  std::fill(cells_.begin() + (top - 1) * width, cells_.begin() + bottom * width, u' ');
  markRows(top, bottom);
}

void ConsoleScreen::placeCursor(int row, int column) {
  cursorRow_ = std::clamp(row, 1, rows_);
  cursorColumn_ = std::clamp(column, 1, width_);
}

void ConsoleScreen::showCursor(CursorShape shape) {
  cursorVisible_ = true;
  cursorSize_ = shape == CursorShape::underline ? kUnderlineSize : kHalfBlockSize;
}

void ConsoleScreen::hideCursor() { cursorVisible_ = false; }

void ConsoleScreen::bell() { ++bells_; }

void ConsoleScreen::writePlain(std::string_view bytes) {
  writeTeletype(*this, cursorRow_, cursorColumn_, bytes);
}

void ConsoleScreen::flushFrame() {
  if (dirtyTop_ == 0 && bells_ == 0) return;
  if (!sentAny_) {
    flush();
    return;
  }
  const long long now = api_.milliseconds();
  if (keptSince_ < 0) keptSince_ = now;
  // Changes kept since 1000 stay unsent at 1015 and go out at 1016.
  if (now - keptSince_ >= kFrameMilliseconds) flush();
}

void ConsoleScreen::flush() {
  keptSince_ = -1;
  if (dirtyTop_ != 0) {
    // Set only when rows go out, so a flush of bells alone does not use up the screen's first
    // change.
    sentAny_ = true;
    const auto width = static_cast<std::size_t>(width_);
    api_.writeRows(dirtyTop_, dirtyBottom_,
                   std::u16string_view(cells_).substr(
                       static_cast<std::size_t>(dirtyTop_ - 1) * width,
                       static_cast<std::size_t>(dirtyBottom_ - dirtyTop_ + 1) * width));
    dirtyTop_ = 0;
    dirtyBottom_ = 0;
  }
  for (; bells_ > 0; --bells_) api_.bell();
  if (cursorRow_ != shownRow_ || cursorColumn_ != shownColumn_) {
    api_.setCursorPosition(cursorRow_, cursorColumn_);
    shownRow_ = cursorRow_;
    shownColumn_ = cursorColumn_;
  }
  // The size of a hidden cursor is not worth a call; it is compared again once the cursor shows.
  if (cursorVisible_ != shownVisible_ || (cursorVisible_ && cursorSize_ != shownSize_)) {
    api_.setCursorInfo(cursorSize_, cursorVisible_);
    shownVisible_ = cursorVisible_;
    shownSize_ = cursorSize_;
  }
}

void ConsoleScreen::restore() {
  // The destructor calls this too, perhaps after an explicit call.
  if (restored_) return;
  restored_ = true;
  cursorVisible_ = start_.cursorVisible;
  cursorSize_ = start_.cursorSize;
  flush();
  // flush() passes over the size of a cursor that stays hidden: one hidden at 25 at start, shown
  // at 12 and hidden again gets its 25 back here.
  if (shownSize_ != start_.cursorSize) api_.setCursorInfo(start_.cursorSize, start_.cursorVisible);
}

}  // namespace zepra

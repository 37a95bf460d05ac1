#include "os/vt/vt_screen.h"

#include <algorithm>
#include <charconv>
#include <utility>

namespace zepra {
namespace {

constexpr std::string_view kAutoWrapOff = "\x1b[?7l";
constexpr std::string_view kAutoWrapOn = "\x1b[?7h";
constexpr std::string_view kGreyOnBlack = "\x1b[0;37;40m";
constexpr std::string_view kDefaultColours = "\x1b[0m";
constexpr std::string_view kFullRegion = "\x1b[r";
constexpr std::string_view kCursorHide = "\x1b[?25l";
constexpr std::string_view kCursorShow = "\x1b[?25h";
constexpr std::string_view kIndex =
    "\x1b"
    "D";
constexpr std::string_view kSaveCursor =
    "\x1b"
    "7";
constexpr std::string_view kRestoreCursor =
    "\x1b"
    "8";
constexpr std::string_view kEraseBelow = "\x1b[J";
// Insert one blank cell at the cursor (ICH) and delete the cell at the
// cursor (DCH): the rest of the row moves right or left by one.
constexpr std::string_view kInsertCharacter = "\x1b[@";
constexpr std::string_view kDeleteCharacter = "\x1b[P";
constexpr std::string_view kDefaultShape = "\x1b[0 q";
constexpr std::string_view kDefaultShapeLinux = "\x1b[?0c";
// Up to three columns left, back spaces are shorter than CSI n D.
constexpr int kMaxBackSpaces = 3;

void appendNumber(std::string& out, int value) {
  char digits[12];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, result.ptr);
}

std::string_view shapeSequence(CursorShape shape, bool linuxConsole) {
  if (linuxConsole) return shape == CursorShape::underline ? "\x1b[?2c" : "\x1b[?4c";
  return shape == CursorShape::underline ? "\x1b[3 q" : "\x1b[1 q";
}

}  // namespace

VtScreen::VtScreen(int width, int rows, bool linuxConsole, const GlyphEncoding& glyphs)
    : width_(width),
      rows_(rows),
      linuxConsole_(linuxConsole),
      glyphs_(glyphs),
      grid_(width, rows),
      termWidth_(width),
      termRows_(rows),
      changed_(static_cast<std::size_t>(rows), false) {}

void VtScreen::start() {
  if (started_) return;
  started_ = true;
  out_ += kAutoWrapOff;
  out_ += kGreyOnBlack;
  // The window's scroll region, set once; it homes the cursor. With two
  // rows the window is one row, scrolled by clearing it instead. A view
  // sets the region of each scroll.
  if (view_) {
    setRegion(1, termRows_);
  } else {
    setRegion(1, rows_ - 1 > 1 ? rows_ - 1 : rows_);
  }
}

int VtScreen::viewRows() const { return std::min(termRows_, rows_); }

int VtScreen::viewColumns() const { return std::min(termWidth_, width_); }

void VtScreen::setRegion(int top, int bottom) {
  if (regionTop_ == top && regionBottom_ == bottom) return;
  if (top == 1 && bottom == termRows_) {
    out_ += kFullRegion;
  } else {
    out_ += "\x1b[";
    appendNumber(out_, top);
    out_ += ';';
    appendNumber(out_, bottom);
    out_ += 'r';
  }
  regionTop_ = top;
  regionBottom_ = bottom;
  // A one-row terminal ignores the region and leaves the cursor where it is.
  termRow_ = oneRowWindow() ? 0 : 1;
  termColumn_ = termRow_;
}

void VtScreen::eraseWaitingRow() {
  if (!rowEraseWaits_) return;
  rowEraseWaits_ = false;
  hideForDrawing();
  moveTo(1, width_);
  out_ += "\x1b[1J";
}

void VtScreen::hideForDrawing() {
  if (!termCursorVisible_) return;
  out_ += kCursorHide;
  termCursorVisible_ = false;
}

void VtScreen::moveTo(int row, int column) {
  if (row == termRow_ && column == termColumn_) return;
  std::string position = "\x1b[";
  if (row != 1 || column != 1) appendNumber(position, row);
  if (column != 1) {
    position += ';';
    appendNumber(position, column);
  }
  position += 'H';
  if (row == termRow_ && column == 1) {
    out_ += '\r';
  } else if (row == termRow_ && termColumn_ > 0) {
    // Along the row: back spaces or CUB to the left (a back space never
    // leaves the row), CUF to the right, when shorter than the position.
    std::string along;
    const int distance = column - termColumn_;
    if (distance < 0 && -distance <= kMaxBackSpaces) {
      along.assign(static_cast<std::size_t>(-distance), '\b');
    } else {
      along = "\x1b[";
      if (distance < -1 || distance > 1) appendNumber(along, distance < 0 ? -distance : distance);
      along += distance < 0 ? 'D' : 'C';
    }
    out_ += along.size() < position.size() ? along : position;
  } else if (column == 1 && termRow_ > 0 && row > termRow_ && termRow_ < regionBottom_ &&
             row <= regionBottom_) {
    // Line feeds that stay above the region's bottom move without
    // scrolling. The return comes first whether or not the tty maps LF to
    // CR LF: the mode may be changed behind this display's back.
    const bool needReturn = termColumn_ != 1;
    const std::size_t lines = static_cast<std::size_t>(row - termRow_);
    if (lines + (needReturn ? 1 : 0) <= position.size()) {
      if (needReturn) out_ += '\r';
      out_.append(lines, '\n');
    } else {
      out_ += position;
    }
  } else {
    out_ += position;
  }
  termRow_ = row;
  termColumn_ = column;
}

void VtScreen::putGlyphs(std::string_view bytes) {
  for (const char byte : bytes) out_ += glyphs_[static_cast<unsigned char>(byte)].view();
}

VtScreen::RowShift VtScreen::shiftOf(int row, int column, std::string_view bytes) const {
  // Worth it only where the rewrite is longer than the shift's sequence.
  if (bytes.size() <= kInsertCharacter.size() + 1) return RowShift::none;
  const std::string_view old(rowCells(row), static_cast<std::size_t>(width_));
  const auto at = static_cast<std::size_t>(column - 1);
  const std::size_t length = bytes.size();
  const auto blankFrom = [&](std::size_t from) {
    return old.find_first_not_of(' ', std::min(from, old.size())) == std::string_view::npos;
  };
  // One cell inserted at `column`: the rest of the new run is the old row
  // moved right by one, and what lies beyond the run is blank (a run that
  // reaches the row's end pushes its last old cell off, as the run does,
  // where the terminal's row ends there too).
  const bool rowEndsAtRun = at + length == old.size() && termWidth_ == width_;
  if (bytes.substr(1) == old.substr(at, length - 1) &&
      (rowEndsAtRun || blankFrom(at + length - 1))) {
    return RowShift::insertOne;
  }
  // One cell deleted at `column`: the new run is the old row from the next
  // cell on, and a blank comes in at the row's end.
  std::string movedLeft(old.substr(std::min(at + 1, old.size()), length));
  movedLeft.resize(length, ' ');
  if (bytes == movedLeft && blankFrom(at + length)) return RowShift::deleteOne;
  return RowShift::none;
}

void VtScreen::putCells(int row, int column, std::string_view bytes) {
  if (row < 1 || row > rows_ || column < 1 || column > width_) return;
  bytes = bytes.substr(0, static_cast<std::size_t>(width_ - column + 1));
  if (bytes.empty()) return;
  eraseWaitingRow();
  const RowShift shift = view_ ? RowShift::none : shiftOf(row, column, bytes);
  grid_.putCells(row, column, bytes);
  start();
  if (view_) {
    changed_[static_cast<std::size_t>(row - 1)] = true;
    return;
  }
  // Typing at the visible cursor needs neither a move nor hiding it: the
  // glyph goes where the cursor stands, and the cursor moves on with it.
  // Nor does shifting the cursor's own row by one cell: a short move on
  // the row, then one sequence.
  const bool atCursorRow = termCursorVisible_ && row == termRow_;
  if (!(atCursorRow && (column == termColumn_ || shift != RowShift::none))) hideForDrawing();
  moveTo(row, column);
  if (shift == RowShift::deleteOne) {
    out_ += kDeleteCharacter;
    return;
  }
  if (shift == RowShift::insertOne) {
    out_ += kInsertCharacter;
    bytes = bytes.substr(0, 1);
  }
  putGlyphs(bytes);
  // With auto-wrap off the cursor stops in the last column.
  termColumn_ = std::min(column + static_cast<int>(bytes.size()), width_);
}

void VtScreen::scrollUp(int top, int bottom) {
  top = std::max(top, 1);
  bottom = std::min(bottom, rows_);
  if (top > bottom) return;
  if (top == bottom) {
    clearRows(top, bottom);
    return;
  }
  grid_.scrollUp(top, bottom);
  start();
  if (view_) {
    viewScroll(top, bottom);
    return;
  }
  hideForDrawing();
  setRegion(top, bottom);
  moveTo(bottom, termRow_ == bottom ? termColumn_ : 1);
  out_ += kIndex;
}

void VtScreen::clearRows(int top, int bottom) {
  top = std::max(top, 1);
  bottom = std::min(bottom, rows_);
  if (top > bottom) return;
  grid_.clearRows(top, bottom);
  start();
  if (oneRowWindow() && top == 1 && bottom == 1) {
    rowEraseWaits_ = true;
    return;
  }
  eraseWaitingRow();
  if (view_) {
    std::fill(changed_.begin() + top - 1, changed_.begin() + bottom, true);
    return;
  }
  hideForDrawing();
  // Erasing fills with the current colours, black here, and leaves the
  // cursor where it is.
  if (top == 1 && bottom == rows_) {
    out_ += "\x1b[2J";
  } else if (bottom == rows_) {
    moveTo(top, 1);
    out_ += "\x1b[J";
  } else if (top == 1) {
    moveTo(bottom, width_);
    out_ += "\x1b[1J";
  } else {
    for (int row = top; row <= bottom; ++row) {
      moveTo(row, 1);
      out_ += "\x1b[2K";
    }
  }
}

void VtScreen::placeCursor(int row, int column) { grid_.placeCursor(row, column); }

void VtScreen::showCursor(CursorShape shape) { grid_.showCursor(shape); }

void VtScreen::hideCursor() { grid_.hideCursor(); }

void VtScreen::bell() { out_ += '\a'; }

void VtScreen::writePlain(std::string_view bytes) {
  if (bytes.empty()) return;
  if (!started_) {
    for (const char byte : bytes) {
      if (byte == '\r') {
        out_ += '\r';
      } else if (byte == '\n') {
        out_ += kIndex;
      } else {
        out_ += glyphs_[static_cast<unsigned char>(byte)].view();
      }
    }
    return;
  }
  eraseWaitingRow();
  int row = grid_.cursorRow();
  int column = grid_.cursorColumn();
  if (view_) {
    // The same teletype, through the cells and the view.
    teletype(
        bytes, width_, rows_, row, column,
        [&](int r, int c, const char& byte) { putCells(r, c, std::string_view(&byte, 1)); },
        [&] { scrollUp(1, rows_); });
  } else {
    hideForDrawing();
    setRegion(1, rows_);
    teletype(
        bytes, width_, rows_, row, column,
        [&](int r, int c, char byte) {
          grid_.putCells(r, c, std::string_view(&byte, 1));
          moveTo(r, c);
          out_ += glyphs_[static_cast<unsigned char>(byte)].view();
          termColumn_ = std::min(c + 1, width_);
        },
        // The last row: the index scrolls the whole screen.
        [&] {
          grid_.scrollUp(1, rows_);
          moveTo(row, column);
          out_ += kIndex;
        });
  }
  grid_.placeCursor(row, column);
}

void VtScreen::finishFrame() {
  if (!started_) return;
  paintChanged();
  if (grid_.cursorVisible()) {
    eraseWaitingRow();
    if (!shapeSet_ || termShape_ != grid_.cursorShape()) {
      out_ += shapeSequence(grid_.cursorShape(), linuxConsole_);
      shapeSet_ = true;
      shapeEverSet_ = true;
      termShape_ = grid_.cursorShape();
    }
    moveTo(grid_.cursorRow() - offset_, std::min(grid_.cursorColumn(), viewColumns()));
    if (!termCursorVisible_) {
      out_ += kCursorShow;
      termCursorVisible_ = true;
    }
  } else {
    hideForDrawing();
  }
}

void VtScreen::end() {
  if (!started_) return;
  paintChanged();
  out_ += kFullRegion;
  regionTop_ = 1;
  regionBottom_ = termRows_;
  termRow_ = oneRowWindow() ? 0 : 1;
  termColumn_ = termRow_;
  moveTo(grid_.cursorRow() - offset_, std::min(grid_.cursorColumn(), viewColumns()));
  out_ += kDefaultColours;
  // The one-row window's last row stays in view, the cursor at its start.
  if (eraseBelowAtEnd_ && !std::exchange(rowEraseWaits_, false)) out_ += kEraseBelow;
  out_ += kAutoWrapOn;
  if (shapeEverSet_) out_ += linuxConsole_ ? kDefaultShapeLinux : kDefaultShape;
  out_ += kCursorShow;
  termCursorVisible_ = true;
  started_ = false;
}

void VtScreen::paintRow(int row, bool erase) {
  const int termRow = row - offset_;
  const char* cells = rowCells(row);
  const int columns = viewColumns();
  int first = 0;
  while (first < columns && cells[first] == ' ') ++first;
  int last = columns;
  while (last > first && cells[last - 1] == ' ') --last;
  if (erase) {
    moveTo(termRow, 1);
    out_ += "\x1b[2K";
  }
  if (first == last) return;
  moveTo(termRow, first + 1);
  putGlyphs({cells + first, static_cast<std::size_t>(last - first)});
  termColumn_ = std::min(last + 1, termWidth_);
}

void VtScreen::followCursor() {
  const int shown = viewRows();
  int offset = offset_;
  if (grid_.cursorRow() > offset + shown) offset = grid_.cursorRow() - shown;
  if (grid_.cursorRow() <= offset) offset = grid_.cursorRow() - 1;
  if (offset == offset_) return;
  offset_ = offset;
  std::fill(changed_.begin(), changed_.end(), true);
}

void VtScreen::paintChanged() {
  if (!view_) return;
  followCursor();
  for (int row = offset_ + 1; row <= offset_ + viewRows(); ++row) {
    if (!changed_[static_cast<std::size_t>(row - 1)]) continue;
    hideForDrawing();
    paintRow(row, true);
  }
  std::fill(changed_.begin(), changed_.end(), false);
}

void VtScreen::viewScroll(int top, int bottom) {
  // The rows of the scroll that are in the view move up on the terminal;
  // the row that comes into the view's last row is painted from the cells
  // unless it is the blank row the scroll brings in.
  const int first = std::max(top, offset_ + 1);
  const int last = std::min(bottom, offset_ + viewRows());
  if (first > last) return;
  const auto changed = [this](int row) { return changed_[static_cast<std::size_t>(row - 1)]; };
  if (first < last) {
    hideForDrawing();
    setRegion(first - offset_, last - offset_);
    moveTo(last - offset_, 1);
    out_ += kIndex;
    for (int row = first; row < last; ++row)
      changed_[static_cast<std::size_t>(row - 1)] = changed(row + 1);
  }
  changed_[static_cast<std::size_t>(last - 1)] = last < bottom || first == last;
}

void VtScreen::repaint(int termWidth, int termRows) {
  termWidth_ = std::max(termWidth, 1);
  termRows_ = std::max(termRows, 2);
  view_ = termWidth_ < width_ || termRows_ < rows_;
  offset_ = 0;
  rowEraseWaits_ = false;
  if (!started_) return;
  started_ = false;
  termRow_ = 0;
  termColumn_ = 0;
  regionTop_ = 0;
  regionBottom_ = 0;
  shapeSet_ = false;
  // Whatever the cursor's state now, it is hidden until finishFrame() shows it.
  out_ += kCursorHide;
  termCursorVisible_ = false;
  start();
  out_ += "\x1b[2J";
  if (view_) followCursor();
  for (int row = offset_ + 1; row <= offset_ + viewRows(); ++row) paintRow(row, false);
  std::fill(changed_.begin(), changed_.end(), false);
}

std::string VtScreen::take() { return std::exchange(out_, std::string()); }

std::string VtScreen::signalRestore() const {
  std::string sequence;
  // ESC 7 / ESC 8 keep the cursor where it stands across CSI r, which homes it.
  sequence += kSaveCursor;
  sequence += kFullRegion;
  sequence += kRestoreCursor;
  sequence += kDefaultColours;
  sequence += kAutoWrapOn;
  sequence += linuxConsole_ ? kDefaultShapeLinux : kDefaultShape;
  sequence += kCursorShow;
  sequence += "\r\n";
  if (eraseBelowAtEnd_) sequence += kEraseBelow;
  return sequence;
}

}  // namespace zepra

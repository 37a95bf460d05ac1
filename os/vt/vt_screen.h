#pragma once
// The bytes that draw the text-mode screen on a VT / ECMA-48 terminal, built
// in memory: no descriptor, no system call. Whoever owns the terminal (a
// POSIX tty, a console in virtual-terminal mode) sends what take() hands out.
//
// The terminal stands for the PC screen of its size: every glyph is written
// light grey on black (SGR 0;37;40) with auto-wrap off, so that writing the
// bottom-right cell never scrolls; the scroll region is set to rows 1..R-1
// so that scrolling the text window leaves row R alone. Cursor moves are
// computed from the position the terminal's cursor really has after the
// bytes built so far, so a run of glyphs on one row costs one cursor move at
// most, and each move is the shortest of a position (CUP), line feeds,
// back spaces and moves along the row (CUB, CUF). The cursor is hidden while drawing and, when it
// is to be shown, shown again by finishFrame() at the place and in the shape last asked for.
//
// Nothing is built before the first drawing operation, so an output that
// only uses writePlain (a start-up failure) leaves the scroll region, the
// colours and the cursor as they were.
//
// The screen's cells are kept here as well, the program's screen of the
// start-up size, whatever the terminal does: after the window was resized
// or the terminal handed to someone else, repaint() draws every cell again.
// A terminal at least as large shows the screen at its top left with the
// rest blank, drawn as before. A smaller one is a view of the rows and
// columns that fit: the left columns, and the rows around the cursor (the
// view moves only when the cursor leaves it, and then just far enough), so
// that the line being typed and the last printed row stay in sight, and
// the shell's next line after the end comes right below the last printed
// row. In a view every change is kept in the cells and the rows it touched
// are painted again at the frame's end; a scroll is the terminal's own
// scroll of the visible rows.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "console/display.h"
#include "console/screen_grid.h"

namespace zepra {

// The bytes that show one glyph on the terminal: 1 to 4, never a control.
struct GlyphBytes {
  std::array<char, 4> bytes{};
  unsigned char size = 0;

  std::string_view view() const { return {bytes.data(), size}; }
};
using GlyphEncoding = std::array<GlyphBytes, 256>;

class VtScreen {
 public:
  // A screen of `width` x `rows` cells (1 to 255 each, at least 2 rows),
  // each cell's byte sent as `glyphs` says. `linuxConsole`: the cursor
  // shapes are the Linux console's CSI ? n c instead of DECSCUSR.
  VtScreen(int width, int rows, bool linuxConsole, const GlyphEncoding& glyphs);

  int width() const { return width_; }
  int rows() const { return rows_; }
  // The end (and a signal's restore) erases what lies below the cursor in
  // the terminal's own colours, unless the rows below may hold what someone
  // else wrote to the terminal (the redirected output's reader): then they
  // are kept.
  void keepRowsBelowAtEnd() { eraseBelowAtEnd_ = false; }
  // The terminal has a single row, which shows the screen's row 1, the
  // one-row text window. Its scroll (the row cleared) is drawn only when
  // something is drawn over it or the cursor is shown there, so that the
  // end keeps the last row written with the cursor at its start; and its
  // scroll region is never set (a one-row region is ignored, the cursor
  // not homed), so no move counts on the home.
  void setOneRowTerminal(bool oneRow) { oneRow_ = oneRow; }
  // Whether anything was drawn (and the end not reached): the screen mode
  // is then set.
  bool started() const { return started_; }

  // The operations of Display, with the same contracts.
  void putCells(int row, int column, std::string_view bytes);
  // Scrolling the text window (rows 1..rows-1) is one index (ESC D) at the
  // bottom of the scroll region; other ranges set their own region first.
  void scrollUp(int top, int bottom);
  void clearRows(int top, int bottom);
  // The cursor calls take effect at the next finishFrame().
  void placeCursor(int row, int column);
  // Blinking underline (DECSCUSR 3) for underline, blinking block (1) for
  // halfBlock, which no terminal draws: the block is the nearest shape
  // that is larger than the underline, and the PC's text cursor always
  // blinks. On the Linux console: CSI ?2c (underline) and CSI ?4c (lower
  // half), its own hardware cursor, which blinks too.
  void showCursor(CursorShape shape);
  void hideCursor();
  void bell();
  // Teletype output as the PC's BIOS does it: from the visible cursor, with
  // the scroll region set to the whole screen, 0D to column 1, 0A one row
  // down (scrolling the whole screen at its last row), a wrap to the next
  // row right after the last column. Before anything was drawn the position
  // is unknown and the bytes go out as they are (0A as an index, glyphs
  // encoded), which is what a start-up failure needs.
  void writePlain(std::string_view bytes);

  // The end of a frame: the cursor as last asked for (shape, place,
  // visibility), when anything was drawn.
  void finishFrame();
  // The end of the program: shows the cursor in the terminal's default
  // shape (when a shape was ever set) at the visible cursor position, and resets
  // the scroll region, the colours and auto-wrap; the rest of the screen
  // from the cursor on is erased in the terminal's own colours, so that the
  // lines written after the end (the shell's) look as the user keeps them.
  // Nothing when nothing was drawn.
  void end();
  // The terminal is now `termWidth` x `termRows` cells (at least 1 x 2) and
  // what it shows is unknown: it was resized (which resets the scroll
  // region), or handed to someone else (a stop and continue, after
  // signalRestore() was sent). Sets up the screen mode, the colours and the
  // scroll region again and draws every cell; finishFrame() then shows the
  // cursor as last asked for, its shape set again. Before anything was
  // drawn only the size is taken.
  void repaint(int termWidth, int termRows);
  int terminalWidth() const { return termWidth_; }
  int terminalRows() const { return termRows_; }

  // The bytes built since the last take(); the buffer is emptied.
  std::string take();
  std::size_t pendingBytes() const { return out_.size(); }

  // The restore for a signal handler, which cannot know where drawing
  // stopped: resets the scroll region (keeping the cursor where it stands),
  // the colours, auto-wrap and the cursor's shape and visibility, then goes
  // to the start of the next row.
  std::string signalRestore() const;

 private:
  void start();
  // The cells of a row.
  const char* rowCells(int row) const { return grid_.row(row).data(); }
  // How a run put at (row, column) changes what the row shows: by one cell
  // inserted or deleted at `column`, where a shift of the terminal's row
  // (ICH, DCH) sends fewer bytes than the run.
  enum class RowShift { none, insertOne, deleteOne };
  RowShift shiftOf(int row, int column, std::string_view bytes) const;
  // The view of a terminal smaller than the screen.
  int viewRows() const;
  int viewColumns() const;
  void paintRow(int row, bool erase);
  void followCursor();
  void paintChanged();
  void viewScroll(int top, int bottom);
  void hideForDrawing();
  void moveTo(int row, int column);
  void setRegion(int top, int bottom);
  void putGlyphs(std::string_view bytes);
  bool oneRowWindow() const { return oneRow_ && !view_ && rows_ == 2; }
  // Draws the one-row window's clearing that waits, if any.
  void eraseWaitingRow();

  int width_;
  int rows_;
  bool linuxConsole_;
  bool eraseBelowAtEnd_ = true;
  bool oneRow_ = false;
  bool rowEraseWaits_ = false;
  GlyphEncoding glyphs_;

  std::string out_;
  bool started_ = false;

  // The screen as the program drew it (its cells, and the visible cursor
  // as asked for).
  ScreenGrid grid_;
  // The terminal's size as last known, and whether it is smaller than the
  // screen (then the terminal's rows 1.. show the screen's rows offset_+1..,
  // and changed_ marks the rows to paint at the frame's end).
  int termWidth_;
  int termRows_;
  bool view_ = false;
  int offset_ = 0;
  std::vector<bool> changed_;

  // What the terminal shows after the bytes built, as far as they make it,
  // in the terminal's rows and columns; a position of 0 is unknown.
  int termRow_ = 0;
  int termColumn_ = 0;
  int regionTop_ = 0;
  int regionBottom_ = 0;
  bool termCursorVisible_ = true;
  bool shapeSet_ = false;  // termShape_ is what the terminal shows
  // A shape was ever sent: the end puts the default back, also when a
  // repaint has made the terminal's shape unknown since.
  bool shapeEverSet_ = false;
  CursorShape termShape_ = CursorShape::underline;
};

}  // namespace zepra

#pragma once
// The text-mode screen on a real terminal, drawn with ECMA-48 / VT sequences.
//
// The terminal stands for the PC screen of its size: every glyph is written
// light grey on black (SGR 0;37;40) with auto-wrap off, so that writing the
// bottom-right cell never scrolls; the scroll region is set to rows 1..R-1
// so that scrolling the text window leaves row R alone. Everything drawn is
// collected in one buffer and sent with one write() by flush(); cursor moves
// are computed from the position the terminal's cursor really has, so a run
// of glyphs on one row costs one cursor move at most. The cursor is hidden
// while drawing and, when it is to be shown, shown again by flush() at the
// place and in the shape last asked for.
//
// Nothing reaches the terminal before the first drawing operation, so an
// output that only uses writePlain (a start-up failure) leaves the scroll
// region, the colours and the cursor as they were.
//
// Geometry is read once, at start-up (TIOCGWINSZ), and never changes: a
// terminal resized later keeps being drawn with the first size.

#include <termios.h>

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "console/code_page.h"
#include "console/display.h"

namespace zepra {

// The bytes that show one glyph on the terminal: 1 to 4, never a control.
struct GlyphBytes {
  std::array<char, 4> bytes{};
  unsigned char size = 0;

  std::string_view view() const { return {bytes.data(), size}; }
};
using GlyphEncoding = std::array<GlyphBytes, 256>;

// How each byte of `page` is sent to a terminal whose character set is
// `charset` (a name as nl_langinfo(CODESET) gives it). For UTF-8 it is the
// glyph's UTF-8 form. For any other set it is the glyph converted by iconv
// when the set has it (the box drawing characters exist in CP437, the
// Cyrillic letters in KOI8-R, ISO-8859-5, CP1251, CP866 ...); a glyph the
// set lacks, or a conversion that would produce a control byte or an escape
// sequence, or a single byte in 80-9F (a C1 control to 8-bit terminals), is
// sent as "?". Without iconv for the set, ASCII is assumed.
GlyphEncoding makeGlyphEncoding(CodePage page, std::string_view charset);

// Whether a character set name means UTF-8 ("UTF-8", "utf8" ...).
bool isUtf8Charset(std::string_view charset);

// The character set of the user's locale: nl_langinfo(CODESET) for the
// LC_CTYPE locale the environment names (LC_ALL, then LC_CTYPE, then LANG);
// when that locale is not installed, the part of its name after the "."
// ("en_US.UTF-8" gives "UTF-8"); "ANSI_X3.4-1968" (ASCII) when nothing
// names one. The process's own locale is left as it was.
std::string localeCharset();

struct TerminalSetup {
  CodePage codePage = CodePage::cp437;
  std::string charset = "UTF-8";
  // TERM=linux: the Linux console, whose cursor shapes are set with
  // CSI ? n c instead of DECSCUSR.
  bool linuxConsole = false;
};

// The setup for the user's terminal: the locale's character set and TERM.
TerminalSetup detectTerminalSetup(CodePage page);

struct TerminalSize {
  int width = 80;
  int rows = 25;
};

// The size of the terminal on `fd` as the program uses it. Each dimension
// is at most 255 (a larger terminal is used in its top left 255 x 255
// cells). Fewer than 2 rows count as 2, since the text window needs a row
// above the last one; on such a terminal the output lands on the rows it
// has, garbled but harmless. A terminal that reports no size (the ioctl
// fails, or gives 0) counts as 80 x 25.
TerminalSize terminalSize(int fd);

// Whether two descriptors are the same terminal device (same st_rdev).
bool sameTerminal(int fdA, int fdB);

class Terminal final : public Display {
 public:
  // Draws on the terminal `fd`; closes it at the end when `ownsFd`. The
  // terminal mode found now is kept for restore().
  Terminal(int fd, bool ownsFd, const TerminalSetup& setup);
  ~Terminal() override;  // restore()
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  int width() const override { return size_.width; }
  int rows() const override { return size_.rows; }

  void putCells(int row, int column, std::string_view bytes) override;
  // Scrolling the text window (rows 1..rows-1) is one index (ESC D) at the
  // bottom of the scroll region; other ranges set their own region first.
  void scrollUp(int top, int bottom) override;
  void clearRows(int top, int bottom) override;

  // The cursor calls take effect at the next flush().
  void placeCursor(int row, int column) override;
  // Blinking underline (DECSCUSR 3) for underline, blinking block (1) for
  // halfBlock, which no terminal draws: the block is the nearest shape
  // that is larger than the underline, and the PC's text cursor always
  // blinks. On the Linux console: CSI ?2c (underline) and CSI ?4c (lower
  // half), its own hardware cursor, which blinks too.
  void showCursor(CursorShape shape) override;
  void hideCursor() override;

  void bell() override;

  // Teletype output as the PC's BIOS does it: from the visible cursor, with
  // the scroll region set to the whole screen, 0D to column 1, 0A one row
  // down (scrolling the whole screen at its last row), a wrap to the next
  // row right after the last column. Before anything was drawn the position
  // is unknown and the bytes go out as they are (0A as an index, glyphs
  // encoded), which is what a start-up failure needs.
  void writePlain(std::string_view bytes) override;

  // Sends the buffer with one write().
  void flush() override;

  // The end of the program: sends what is buffered, then shows the cursor
  // in the terminal's default shape (when a shape was set) at the visible
  // cursor position (the caller places it where the next output goes: for
  // the end of a run, column 1 of the row below the last printed row),
  // resets the scroll region, the colours and auto-wrap, and puts back the
  // terminal mode when setTermios() changed it. Safe to call more than
  // once; only the first call acts. Nothing is sent when nothing was drawn.
  void restore();

  // After the terminal was handed to someone else (the process was stopped
  // and continued, after restoreTerminalFromSignal()): forgets what the
  // terminal shows and sets up the screen mode, the colours and the scroll
  // region again; flush() then shows the cursor as last asked for. The
  // cells are not redrawn.
  void resume();

  int fd() const { return fd_; }
  // The terminal mode found at start-up; valid when hasSavedTermios().
  const termios& savedTermios() const { return savedTermios_; }
  bool hasSavedTermios() const { return hasSavedTermios_; }
  // Changes the terminal mode (tcsetattr, TCSADRAIN); restore() and
  // restoreTerminalFromSignal() put the saved mode back afterwards.
  bool setTermios(const termios& mode);

  // Whether standard output is this same terminal: then all output to it
  // must go through this display so that bytes never interleave.
  bool sharesStandardOutput() const { return sharesStandardOutput_; }

 private:
  void start();
  void hideForDrawing();
  void moveTo(int row, int column);
  void setRegion(int top, int bottom);
  void putGlyphs(std::string_view bytes);
  void plainLineFeed(int& row, int column);
  void writeBuffer();

  int fd_;
  bool ownsFd_;
  TerminalSize size_;
  bool linuxConsole_;
  GlyphEncoding glyphs_;
  bool sharesStandardOutput_;
  termios savedTermios_{};
  bool hasSavedTermios_ = false;
  bool termiosChanged_ = false;

  std::string out_;
  bool started_ = false;
  bool restored_ = false;

  // What the terminal shows now, as far as the bytes sent make it; a
  // position of 0 is unknown.
  int termRow_ = 0;
  int termColumn_ = 0;
  int regionTop_ = 0;
  int regionBottom_ = 0;
  bool termCursorVisible_ = true;
  bool shapeSet_ = false;
  CursorShape termShape_ = CursorShape::underline;

  // The visible cursor as asked for.
  int cursorRow_ = 1;
  int cursorColumn_ = 1;
  bool cursorVisible_ = true;
  CursorShape cursorShape_ = CursorShape::underline;
};

// The controlling terminal: standard output when it is a terminal, else
// /dev/tty; null when there is none.
std::unique_ptr<Terminal> openTerminal(CodePage page);

// For signal handlers (async-signal-safe: write() and tcsetattr() only):
// resets the scroll region, colours, auto-wrap and cursor of the terminal
// that is drawing, keeping the cursor where it stands, moves to the start
// of the next row, and puts back its saved mode if it was changed. Does
// nothing when no terminal has drawn anything or restore() has run.
void restoreTerminalFromSignal();

}  // namespace zepra

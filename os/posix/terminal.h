#pragma once
// The text-mode screen on a real terminal: the bytes built by a VtScreen,
// sent with one write() per flush(), and per frame while the program prints
// without waiting (flushFrame()).
//
// The screen's geometry is read once, at start-up (TIOCGWINSZ), and never
// changes: a terminal resized later is told so through redraw(), which
// draws the same screen again on the terminal's new size (vt_screen.h says
// how a smaller one shows it). Once
// anything is drawn, the screen part of the terminal's restore record
// (terminal_restore.h) is armed, so that a signal puts the screen back.

#include <csignal>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "console/code_page.h"
#include "console/display.h"
#include "console/frame_pacer.h"
#include "console/key_decoder.h"
#include "os/posix/descriptor.h"
#include "os/vt/vt_screen.h"

namespace zepra {

// How each byte of `page` is sent to a terminal whose character set is
// `charset` (a name as nl_langinfo(CODESET) gives it). For UTF-8 it is the
// glyph's UTF-8 form. For any other set it is the glyph converted by iconv
// when the set has it (the box drawing characters exist in CP437, the
// Cyrillic letters in KOI8-R, ISO-8859-5, CP1251, CP866 ...); a glyph the
// set lacks, or a conversion that would produce a control byte or an escape
// sequence, or a single byte in 80-9F (a C1 control to 8-bit terminals), is
// sent as "?". Without iconv for the set, ASCII is assumed.
GlyphEncoding makeGlyphEncoding(CodePage page, std::string_view charset);

// How the bytes a terminal whose character set is `charset` sends for
// typed characters map to `page`, when the set has one byte a character
// and iconv has it (ISO-8859-1, KOI8-R, CP1251 ...): each byte 80-FF as
// the code page byte of its character, as makeGlyphEncoding() writes that
// byte. Nothing for UTF-8, a set iconv lacks, and a set whose characters
// take more than a byte: those bytes are read as UTF-8.
std::optional<SingleByteKeys> makeSingleByteKeys(CodePage page, std::string_view charset);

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
  bool oneRow = false;  // the terminal has a single row, counted as 2
};

// The size of the terminal on `fd` as the program uses it. Each dimension
// is at most 255 (a larger terminal is used in its top left 255 x 255
// cells). Fewer than 2 rows count as 2, since the text window needs a row
// above the last one; on such a terminal the output lands on the rows it
// has, garbled but harmless. A terminal that reports no size (the ioctl
// fails, or gives 0) counts as 80 x 25.
TerminalSize terminalSize(int fd);

class Terminal final : public Display {
 public:
  // Draws on the terminal `fd`; closes it at the end when `ownsFd`.
  // `windowChanges`: a count that goes up at every resize of the window
  // (windowChangeCount() of signals.h).
  Terminal(int fd, bool ownsFd, const TerminalSetup& setup,
           const volatile std::sig_atomic_t& windowChanges);
  ~Terminal() override;  // restore()
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  int width() const override { return screen_.width(); }
  int rows() const override { return screen_.rows(); }

  // Display, as VtScreen builds it; nothing is sent before flush().
  void putCells(int row, int column, std::string_view bytes) override;
  void scrollUp(int top, int bottom) override;
  void clearRows(int top, int bottom) override;
  void placeCursor(int row, int column) override;
  void showCursor(CursorShape shape) override;
  void hideCursor() override;
  void bell() override;
  void writePlain(std::string_view bytes) override;

  // Sends what was drawn and the cursor as asked for, with one write().
  void flush() override;
  // Sends as flush() does once kFrameNanoseconds have passed since the
  // first flushFrame() that found bytes unsent, or once kFrameBytes are
  // built; otherwise keeps the bytes for a later call. A long search thus
  // shows its progress every frame, at one write() per frame instead of one
  // per dot, and the updates between two waits go out with the wait's
  // flush(). A change of the cursor alone waits for the next flush().
  void flushFrame() override;

  static constexpr long kFrameNanoseconds = 16'000'000;
  static constexpr std::size_t kFrameBytes = 16 * 1024;

  // The end of the program: sends what is buffered, then shows the cursor
  // in the terminal's default shape (when a shape was set) at the visible
  // cursor position (the caller places it where the next output goes: for
  // the end of a run, column 1 of the row below the last printed row), and
  // resets the scroll region, the colours and auto-wrap (VtScreen::end()).
  // A size changed since the last redraw() is drawn for first.
  // Safe to call more than once; only the first call acts. Nothing is sent
  // when nothing was drawn. The terminal mode is the keyboard's to put back.
  void restore();

  // The window was resized: reads the terminal's size and draws the
  // screen again on it, the screen mode, the colours and the scroll region
  // set up again (VtScreen::repaint()); flush() then shows the cursor as
  // last asked for. Every drawing call and flush() do it first when a
  // SIGWINCH came since (the resized terminal has lost its scroll region),
  // and restore() when the size changed unnoticed. Also after the terminal
  // was handed to someone else (the process was stopped and continued,
  // after a restore from a signal): it forgets what the terminal shows.
  void redraw();

  int fd() const { return fd_; }

  // When standard output goes elsewhere, maybe through a pipe to this same
  // terminal (zepra | cat): what its reader shows below our rows stays at
  // the end.
  void keepRowsBelowAtEnd() { screen_.keepRowsBelowAtEnd(); }

 private:
  // Arms the signal restore once the screen mode has been set.
  void armRestoreWhenStarted();
  // redraw() when the window changed since the last one.
  void followWindow();

  int fd_;
  bool ownsFd_;
  // The frames on CLOCK_MONOTONIC.
  FramePacer pacer_{kFrameNanoseconds};
  VtScreen screen_;
  bool armed_ = false;
  bool restored_ = false;
  const volatile std::sig_atomic_t& windowChanges_;
  std::sig_atomic_t windowChangesSeen_;
};

// The controlling terminal: standard output when it is a terminal, else
// /dev/tty; null when there is none.
std::unique_ptr<Terminal> openTerminal(CodePage page,
                                       const volatile std::sig_atomic_t& windowChanges);

}  // namespace zepra

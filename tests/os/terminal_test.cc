#include "os/posix/terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <iconv.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace zepra {
namespace {

constexpr std::string_view kStart80x25 = "\x1b[?7l\x1b[0;37;40m\x1b[1;24r";

// A pseudo-terminal of our own: the Terminal draws on its slave side in raw
// mode (no output processing), and the test reads the exact bytes from the
// master side.
class Pty {
 public:
  Pty(int width, int rows) {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) std::abort();
    slave_ = ::open(::ptsname(master_), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave_ < 0) std::abort();
    termios mode{};
    ::tcgetattr(slave_, &mode);
    ::cfmakeraw(&mode);
    ::tcsetattr(slave_, TCSANOW, &mode);
    resize(width, rows);
  }
  ~Pty() {
    ::close(slave_);
    ::close(master_);
  }
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;

  void resize(int width, int rows) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(width);
    size.ws_row = static_cast<unsigned short>(rows);
    ::ioctl(master_, TIOCSWINSZ, &size);
  }
  int slave() const { return slave_; }
  int master() const { return master_; }

  // Everything that has arrived: waits a little for the first byte, then
  // reads until the line is quiet.
  std::string drain() {
    std::string bytes;
    int waitMs = 100;
    for (;;) {
      pollfd p{master_, POLLIN, 0};
      if (::poll(&p, 1, waitMs) <= 0) break;
      char buffer[4096];
      const ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      bytes.append(buffer, static_cast<std::size_t>(n));
      waitMs = 20;
    }
    return bytes;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
};

TerminalSetup utf8Setup(bool linuxConsole = false) {
  return TerminalSetup{CodePage::cp437, "UTF-8", linuxConsole};
}

// The writer's screen clear: everything blanked, the cursor homed and hidden.
void clearScreen(Terminal& terminal) {
  terminal.clearRows(1, terminal.rows() - 1);
  terminal.clearRows(terminal.rows(), terminal.rows());
  terminal.placeCursor(1, 1);
  terminal.hideCursor();
}

// A terminal on a pty of its own, its screen cleared and the bytes of the
// clear already read.
struct ClearedTerminal {
  ClearedTerminal(int width, int rows, bool linuxConsole = false)
      : pty(width, rows), terminal(pty.slave(), false, utf8Setup(linuxConsole)) {
    clearScreen(terminal);
    terminal.flush();
    pty.drain();
  }
  Pty pty;
  Terminal terminal;
};

TEST(Terminal, SizeComesFromThePtyAndIsClampedForTheLayout) {
  const struct {
    int width, rows, expectedWidth, expectedRows;
  } cases[] = {
      {80, 25, 80, 25}, {40, 25, 40, 25}, {132, 43, 132, 43}, {300, 300, 255, 255},
      {80, 1, 80, 2},   {1, 25, 1, 25},   {0, 0, 80, 25},
  };
  Pty pty(80, 25);
  for (const auto& c : cases) {
    pty.resize(c.width, c.rows);
    const Terminal terminal(pty.slave(), false, utf8Setup());
    EXPECT_EQ(terminal.width(), c.expectedWidth) << c.width << "x" << c.rows;
    EXPECT_EQ(terminal.rows(), c.expectedRows) << c.width << "x" << c.rows;
  }
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  EXPECT_EQ(terminalSize(pipeEnds[1]).width, 80);  // not a terminal
  EXPECT_EQ(terminalSize(pipeEnds[1]).rows, 25);
  EXPECT_FALSE(sameTerminal(pipeEnds[1], pty.slave()));
  EXPECT_TRUE(sameTerminal(pty.slave(), pty.slave()));
  EXPECT_FALSE(sameTerminal(pty.master(), pty.slave()));
  ::close(pipeEnds[0]);
  ::close(pipeEnds[1]);
}

TEST(Terminal, NothingIsSentBeforeFlushAndFlushSendsTheClear) {
  Pty pty(80, 25);
  Terminal terminal(pty.slave(), false, utf8Setup());
  clearScreen(terminal);
  EXPECT_EQ(pty.drain(), "");
  terminal.flush();
  // Auto-wrap off, grey on black, the window's scroll region (homes the
  // cursor); rows 1-24 erased from the start of the screen to 24,80; row 25
  // erased from its start to the end of the screen.
  EXPECT_EQ(pty.drain(), std::string(kStart80x25) +
                             "\x1b[?25l"
                             "\x1b[24;80H\x1b[1J"
                             "\x1b[25H\x1b[J");
  terminal.flush();
  EXPECT_EQ(pty.drain(), "");
}

TEST(Terminal, RunsOfGlyphsCostOneCursorMoveAtMost) {
  ClearedTerminal cleared(80, 25);
  Pty& pty = cleared.pty;
  Terminal& terminal = cleared.terminal;

  terminal.putCells(9, 1, "calculating");
  terminal.placeCursor(9, 12);
  terminal.putCells(9, 12, ".");
  terminal.putCells(9, 13, ".");
  terminal.placeCursor(9, 14);
  terminal.flush();
  terminal.putCells(10, 1, "Overall");   // the next row: CR LF
  terminal.putCells(10, 20, "x");        // a gap: a cursor position
  terminal.putCells(10, 5, "y");         // backwards on the row
  terminal.putCells(10, 1, "z");         // column 1 of the same row: CR
  terminal.flush();
  EXPECT_EQ(pty.drain(),
            "\x1b[9Hcalculating.."
            "\r\nOverall\x1b[10;20Hx\x1b[10;5Hy\rz");
}

TEST(Terminal, TheBottomRightCellIsWrittenWithoutWrapOrScroll) {
  ClearedTerminal cleared(80, 25);
  Pty& pty = cleared.pty;
  Terminal& terminal = cleared.terminal;

  terminal.putCells(24, 1, std::string(80, 'x'));  // the cursor stays in column 80
  terminal.putCells(25, 80, "z");
  terminal.putCells(25, 1, "k");
  terminal.flush();
  EXPECT_EQ(pty.drain(), "\x1b[24H" + std::string(80, 'x') + "\x1b[25;80Hz\rk");
}

TEST(Terminal, ScrollingTheWindowIsOneIndexAtItsBottomRow) {
  Pty pty(132, 43);
  Terminal terminal(pty.slave(), false, utf8Setup());
  clearScreen(terminal);
  terminal.flush();
  EXPECT_EQ(pty.drain(), "\x1b[?7l\x1b[0;37;40m\x1b[1;42r\x1b[?25l\x1b[42;132H\x1b[1J\x1b[43H\x1b[J");

  terminal.putCells(42, 1, "abc");
  terminal.scrollUp(1, 42);
  terminal.putCells(42, 1, "d");
  terminal.scrollUp(1, 42);
  terminal.flush();
  EXPECT_EQ(pty.drain(), "\x1b[42Habc\x1b" "D\rd\x1b" "D");

  // Another range sets its own region first, which homes the cursor.
  terminal.scrollUp(3, 6);
  terminal.scrollUp(1, 42);
  terminal.flush();
  EXPECT_EQ(pty.drain(), "\x1b[3;6r\x1b[6H\x1b" "D\x1b[1;42r\x1b[42H\x1b" "D");
}

TEST(Terminal, ClearRowsPicksTheShortestErase) {
  ClearedTerminal cleared(80, 25);
  Pty& pty = cleared.pty;
  Terminal& terminal = cleared.terminal;
  terminal.clearRows(1, 25);
  terminal.clearRows(7, 8);
  terminal.clearRows(0, 99);  // clamped to the screen
  terminal.flush();
  EXPECT_EQ(pty.drain(), "\x1b[2J\x1b[7H\x1b[2K\n\x1b[2K\x1b[2J");
}

// Splits the bytes sent into escape sequences, line moves and text; the text
// must be exactly `expected`, and nothing else may be a control byte.
std::string textOf(std::string_view sent) {
  std::string text;
  for (std::size_t i = 0; i < sent.size(); ++i) {
    const auto b = static_cast<unsigned char>(sent[i]);
    if (b == 0x1B) {
      if (i + 1 < sent.size() && sent[i + 1] == '[') {
        i += 2;
        while (i < sent.size() && (static_cast<unsigned char>(sent[i]) < 0x40 ||
                                   static_cast<unsigned char>(sent[i]) > 0x7E)) {
          ++i;
        }
      } else {
        ++i;
      }
    } else if (b == '\r' || b == '\n') {
      continue;
    } else {
      EXPECT_TRUE(b >= 0x20 && b != 0x7F) << "control byte " << int{b} << " at " << i;
      text += sent[i];
    }
  }
  return text;
}

TEST(Terminal, EveryByteGoesOutAsItsGlyphNeverAsAControl) {
  for (const CodePage page : {CodePage::cp437, CodePage::cp866}) {
    Pty pty(80, 25);
    Terminal terminal(pty.slave(), false, TerminalSetup{page, "UTF-8", false});
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    for (int row = 0; row < 4; ++row) {
      terminal.putCells(row + 1, 1, std::string_view(all).substr(static_cast<std::size_t>(row) * 64, 64));
    }
    terminal.flush();
    std::string expected;
    for (int b = 0; b < 256; ++b) appendUtf8(expected, glyphCodePoint(page, static_cast<unsigned char>(b)));
    EXPECT_EQ(textOf(pty.drain()), expected);
  }
}

// False where the C library has no converter for the charset (a cross
// sysroot run under an emulator holds only the built-in ones).
bool iconvKnows(std::string_view charset) {
  const iconv_t converter = ::iconv_open(std::string(charset).c_str(), "UTF-8");
  if (converter == reinterpret_cast<iconv_t>(static_cast<std::intptr_t>(-1))) return false;
  ::iconv_close(converter);
  return true;
}

TEST(Terminal, GlyphsForOtherCharacterSets) {
  const struct {
    CodePage page;
    const char* charset;
    unsigned char byte;
    std::string_view sent;
  } cases[] = {
      {CodePage::cp437, "ANSI_X3.4-1968", 'A', "A"},   {CodePage::cp437, "ANSI_X3.4-1968", 0x00, " "},
      {CodePage::cp437, "ANSI_X3.4-1968", 0x01, "?"},  {CodePage::cp437, "ANSI_X3.4-1968", 0x0D, "?"},
      {CodePage::cp437, "ANSI_X3.4-1968", 0x1B, "?"},  {CodePage::cp437, "ANSI_X3.4-1968", 0x7F, "?"},
      {CodePage::cp437, "ANSI_X3.4-1968", 0x82, "?"},  {CodePage::cp437, "no-such-charset", 0x82, "?"},
      {CodePage::cp437, "no-such-charset", '~', "~"},  {CodePage::cp437, "ISO-8859-1", 0x82, "\xE9"},
      {CodePage::cp437, "ISO-8859-1", 0xB0, "?"},      {CodePage::cp437, "ISO-8859-1", 0xE1, "\xDF"},
      {CodePage::cp437, "IBM437", 0xB0, "\xB0"},       {CodePage::cp437, "IBM437", 0x01, "?"},
      {CodePage::cp866, "KOI8-R", 0x80, "\xE1"},       {CodePage::cp866, "KOI8-R", 0xE0, "\xD2"},
      {CodePage::cp866, "KOI8-R", 0xB0, "?"},  // KOI8-R has it at 90, a C1 control elsewhere
      {CodePage::cp866, "ISO-8859-5", 0x80, "\xB0"},   {CodePage::cp866, "UTF-8", 0x80, "\xD0\x90"},
      {CodePage::cp866, "utf8", 0xFC, "\xE2\x84\x96"},
  };
  std::string missing;
  for (const auto& c : cases) {
    if (std::string_view(c.charset) != "no-such-charset" && !iconvKnows(c.charset)) {
      missing += std::string(" ") + c.charset;
      continue;
    }
    const GlyphEncoding encoding = makeGlyphEncoding(c.page, c.charset);
    EXPECT_EQ(encoding[c.byte].view(), c.sent) << c.charset << " byte " << int{c.byte};
  }
  if (!missing.empty()) GTEST_SKIP() << "iconv has no converter for" << missing;
}

TEST(Terminal, CursorIsShownByFlushWhereAndHowItWasAskedFor) {
  const struct {
    bool linuxConsole;
    std::string_view underline, halfBlock, defaultShape;
  } cases[] = {
      {false, "\x1b[3 q", "\x1b[1 q", "\x1b[0 q"},
      {true, "\x1b[?2c", "\x1b[?4c", "\x1b[?0c"},
  };
  for (const auto& c : cases) {
    ClearedTerminal cleared(80, 25, c.linuxConsole);
    Pty& pty = cleared.pty;
    Terminal& terminal = cleared.terminal;

    terminal.showCursor(CursorShape::underline);
    terminal.placeCursor(5, 34);
    terminal.flush();
    EXPECT_EQ(pty.drain(), std::string(c.underline) + "\x1b[5;34H\x1b[?25h");

    // Echo at the visible cursor: only the glyph, the cursor moves with it.
    terminal.putCells(5, 34, "1");
    terminal.placeCursor(5, 35);
    terminal.flush();
    EXPECT_EQ(pty.drain(), "1");

    // Drawing elsewhere hides the cursor while it moves, and shows it back.
    terminal.putCells(7, 1, "x");
    terminal.placeCursor(5, 35);
    terminal.flush();
    EXPECT_EQ(pty.drain(), "\x1b[?25l\r\n\nx\x1b[5;35H\x1b[?25h");

    terminal.showCursor(CursorShape::halfBlock);
    terminal.flush();
    EXPECT_EQ(pty.drain(), c.halfBlock);

    terminal.hideCursor();
    terminal.flush();
    EXPECT_EQ(pty.drain(), "\x1b[?25l");

    terminal.placeCursor(21, 1);
    terminal.restore();
    EXPECT_EQ(pty.drain(), "\x1b[r\x1b[21H\x1b[0m\x1b[?7h" + std::string(c.defaultShape) + "\x1b[?25h");
    terminal.restore();
    EXPECT_EQ(pty.drain(), "");
  }
}

TEST(Terminal, RestoreAfterARunWithoutShapesLeavesTheShapeAlone) {
  Pty pty(80, 25);
  {
    Terminal terminal(pty.slave(), false, utf8Setup());
    clearScreen(terminal);
    terminal.putCells(1, 1, "x");
    terminal.placeCursor(2, 1);
    // the destructor restores, unflushed output included
  }
  EXPECT_EQ(pty.drain(), std::string(kStart80x25) +
                             "\x1b[?25l\x1b[24;80H\x1b[1J\x1b[25H\x1b[J\x1b[Hx"
                             "\x1b[r\n\x1b[0m\x1b[?7h\x1b[?25h");
}

TEST(Terminal, WithoutDrawingNothingIsChangedAndPlainTextPassesThrough) {
  Pty pty(80, 25);
  Terminal terminal(pty.slave(), false, utf8Setup());
  terminal.writePlain("\r\nOut of memory\x01\r\n");
  terminal.flush();
  terminal.restore();
  EXPECT_EQ(pty.drain(), "\r\x1b" "DOut of memory\xE2\x98\xBA\r\x1b" "D");
}

TEST(Terminal, WritePlainUsesTheWholeScreenFromTheVisibleCursor) {
  ClearedTerminal cleared(80, 25);
  Pty& pty = cleared.pty;
  Terminal& terminal = cleared.terminal;

  terminal.placeCursor(9, 13);
  terminal.writePlain("*Break*");
  terminal.flush();
  EXPECT_EQ(pty.drain(), "\x1b[r\x1b[9;13H*Break*");

  // At the last row a line feed scrolls everything, row 25 included.
  terminal.placeCursor(25, 10);
  terminal.writePlain("\r\nHit\r\n");
  terminal.flush();
  EXPECT_EQ(pty.drain(), "\x1b[25H\x1b" "DHit\r\x1b" "D");

  // A glyph in the last column wraps at once, as the PC's teletype does.
  terminal.placeCursor(3, 79);
  terminal.writePlain("ab\r\nc");
  terminal.flush();
  EXPECT_EQ(pty.drain(), "\x1b[3;79Hab\r\n\nc");
}

TEST(Terminal, ResumeSetsUpTheScreenModeAndTheCursorAgain) {
  ClearedTerminal cleared(80, 25);
  Pty& pty = cleared.pty;
  Terminal& terminal = cleared.terminal;
  terminal.showCursor(CursorShape::underline);
  terminal.placeCursor(6, 25);
  terminal.flush();
  pty.drain();

  restoreTerminalFromSignal();
  pty.drain();
  terminal.resume();
  terminal.flush();
  EXPECT_EQ(pty.drain(), std::string(kStart80x25) + "\x1b[?25l\x1b[3 q\x1b[6;25H\x1b[?25h");
}

TEST(Terminal, RestorePutsBackTheTerminalModeThatWasChanged) {
  Pty pty(80, 25);
  termios before{};
  ASSERT_EQ(::tcgetattr(pty.slave(), &before), 0);
  Terminal terminal(pty.slave(), false, utf8Setup());
  ASSERT_TRUE(terminal.hasSavedTermios());
  termios changed = terminal.savedTermios();
  changed.c_lflag |= ECHO | ICANON;
  ASSERT_TRUE(terminal.setTermios(changed));
  termios now{};
  ::tcgetattr(pty.slave(), &now);
  EXPECT_NE(now.c_lflag & ECHO, 0u);
  terminal.restore();
  ::tcgetattr(pty.slave(), &now);
  EXPECT_EQ(now.c_lflag, before.c_lflag);
}

void onSignal(int) { restoreTerminalFromSignal(); }

TEST(Terminal, SignalRestoreSendsTheResetAndPutsBackTheMode) {
  Pty pty(80, 25);
  termios before{};
  ::tcgetattr(pty.slave(), &before);
  struct sigaction action {};
  struct sigaction previous {};
  action.sa_handler = onSignal;
  ::sigaction(SIGUSR1, &action, &previous);
  {
    Terminal terminal(pty.slave(), false, utf8Setup());
    ::raise(SIGUSR1);  // nothing drawn yet: nothing to restore
    EXPECT_EQ(pty.drain(), "");

    clearScreen(terminal);
    terminal.flush();
    termios changed = terminal.savedTermios();
    changed.c_lflag |= ECHO;
    terminal.setTermios(changed);
    pty.drain();
    ::raise(SIGUSR1);
    EXPECT_EQ(pty.drain(), "\x1b" "7\x1b[r\x1b" "8\x1b[0m\x1b[?7h\x1b[0 q\x1b[?25h\r\n");
    termios now{};
    ::tcgetattr(pty.slave(), &now);
    EXPECT_EQ(now.c_lflag, before.c_lflag);
    ::raise(SIGUSR1);  // once only
    EXPECT_EQ(pty.drain(), "");
  }
  ::sigaction(SIGUSR1, &previous, nullptr);
}

TEST(Terminal, CharsetNames) {
  EXPECT_TRUE(isUtf8Charset("UTF-8"));
  EXPECT_TRUE(isUtf8Charset("utf8"));
  EXPECT_TRUE(isUtf8Charset("Utf_8"));
  EXPECT_FALSE(isUtf8Charset("ANSI_X3.4-1968"));
  EXPECT_FALSE(isUtf8Charset("UTF-16"));
}

}  // namespace
}  // namespace zepra

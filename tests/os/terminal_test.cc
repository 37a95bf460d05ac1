#include "os/posix/terminal.h"

#include <gtest/gtest.h>
#include <iconv.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>

#include "os/posix/signals.h"
#include "tests/support/pty.h"

namespace zepra {
namespace {

constexpr std::string_view kStart80x25 = "\x1b[?7l\x1b[0;37;40m\x1b[1;24r";

using testing::Pty;

// The window-change count of a terminal that is never resized.
const volatile std::sig_atomic_t kNoResizes = 0;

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
    const Terminal terminal(pty.slave(), false, utf8Setup(), kNoResizes);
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

// The bytes are VtScreen's (vt_screen_test.cc); the terminal sends them at
// flush() and at its end, and only then.
TEST(Terminal, NothingIsSentBeforeFlushAndFlushSendsTheClear) {
  Pty pty(80, 25);
  Terminal terminal(pty.slave(), false, utf8Setup(), kNoResizes);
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

// Between waits the output is kept for a frame: the first flushFrame() that
// finds bytes keeps them, a flushFrame() a frame later sends them, and so
// does one that finds a full buffer, or a flush().
TEST(Terminal, FrameFlushKeepsTheBytesForAFrameOrUntilTheBufferIsFull) {
  Pty pty(80, 25);
  Terminal terminal(pty.slave(), false, utf8Setup(), kNoResizes);
  clearScreen(terminal);
  terminal.flush();
  pty.drain();

  terminal.putCells(1, 1, ".");
  terminal.flushFrame();
  EXPECT_EQ(pty.drain(), "");
  ::usleep(static_cast<useconds_t>(Terminal::kFrameNanoseconds / 1000 + 5000));
  terminal.flushFrame();
  EXPECT_EQ(pty.drain(), "\x1b[H.");

  terminal.putCells(1, 2, ".");
  terminal.flushFrame();
  terminal.flush();
  EXPECT_EQ(pty.drain(), ".");

  std::size_t built = 0;
  for (int turn = 0; built < Terminal::kFrameBytes; ++turn) {
    // Each pass over the rows with another letter, so that every row is
    // drawn whole.
    const std::string row(80, static_cast<char>('a' + turn / 24 % 26));
    terminal.putCells(turn % 24 + 1, 1, row);
    built += row.size();  // and a cursor move
  }
  // More than the pty holds: read while it is written.
  std::string sent;
  std::thread reader([&] { sent = pty.drain(); });
  terminal.flushFrame();
  reader.join();
  EXPECT_GE(sent.size(), Terminal::kFrameBytes);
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
    Terminal terminal(pty.slave(), false, TerminalSetup{page, "UTF-8", false}, kNoResizes);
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
      {CodePage::cp866, "KOI8-R", 0xC4, "?"},  // at 80 in KOI8-R, the first C1 control
      {CodePage::cp866, "KOI8-R", 0xF6, "?"},  // at 9F in KOI8-R, the last one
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

TEST(Terminal, RestoreAfterARunWithoutShapesLeavesTheShapeAlone) {
  Pty pty(80, 25);
  {
    Terminal terminal(pty.slave(), false, utf8Setup(), kNoResizes);
    clearScreen(terminal);
    terminal.putCells(1, 1, "x");
    terminal.placeCursor(2, 1);
    // the destructor restores, unflushed output included
  }
  EXPECT_EQ(pty.drain(), std::string(kStart80x25) +
                             "\x1b[?25l\x1b[24;80H\x1b[1J\x1b[25H\x1b[J\x1b[Hx"
                             "\x1b[r\n\x1b[0m\x1b[J\x1b[?7h\x1b[?25h");
}

// A resized terminal has lost its scroll region: after a SIGWINCH the next
// drawing first draws the screen again on the new size, the region with it.
// A size changed without a signal is found at the end.
TEST(Terminal, AResizeIsDrawnForBeforeTheNextScrollAndAtTheEnd) {
  Pty pty(80, 25);
  SignalWatch signals;
  Terminal terminal(pty.slave(), false, utf8Setup(), windowChangeCount());
  clearScreen(terminal);
  terminal.putCells(24, 1, "last");
  terminal.flush();
  pty.drain();
  terminal.scrollUp(1, 24);
  EXPECT_EQ(pty.drain(), "");  // nothing changed: nothing before the flush
  terminal.flush();
  EXPECT_EQ(pty.drain(), "\x1b" "D");

  pty.resize(80, 30);
  ::raise(SIGWINCH);
  terminal.putCells(23, 1, "x");
  terminal.scrollUp(1, 24);
  terminal.flush();
  EXPECT_EQ(pty.drain(), "\x1b[?25l" + std::string(kStart80x25) + "\x1b[2J\x1b[23Hlast\rx\r\n\x1b" "D");
  EXPECT_TRUE(signals.takeResized());

  pty.resize(80, 25);
  terminal.placeCursor(24, 1);
  terminal.restore();
  EXPECT_EQ(pty.drain(), "\x1b[?25l" + std::string(kStart80x25) + "\x1b[2J\x1b[22Hxast"
                         "\x1b[r\x1b[24H\x1b[0m\x1b[J\x1b[?7h\x1b[?25h");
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

/*
 * Checks where ConsoleWriter puts its items, by exact bytes and rows. The writer gets a display
 * and two in-memory sinks: in stream mode text goes to out, in screen mode to the ScreenGrid, and
 * the printer sink gets a copy of screen output once the echo is toggled on. A short item that
 * does not fit in the rest of the row moves whole to the next, and the position in state() carries
 * that decision from one call to the next.
 */
#include "console/console_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "console/screen_grid.h"
#include "tests/support/memory_streams.h"

namespace zepra {
namespace {

using testing::StringSink;

// The writer works on the three objects declared above it, so it must stay the last member:
// members are built in this order and destroyed in reverse.
struct StreamFixture : ::testing::Test {
  NoDisplay display;
  StringSink out;
  StringSink printer;
  ConsoleWriter writer{OutputMode::stream, display, out, printer};
};

TEST_F(StreamFixture, ProgressDotsWrapBeforeColumn81) {
  writer.printText("calculating");
  for (int dot = 1; dot <= 70; ++dot) writer.printText(".");
  // 11 letters and 69 dots fill columns 1 to 80; the 70th dot starts a row.
  EXPECT_EQ(out.bytes(), "calculating" + std::string(69, '.') + "\r\n.");
  EXPECT_EQ(writer.state().streamColumn, 2);
}

// The message has 37 characters: 11 + 32 + 37 = 80 fills the row exactly, while one more dot makes
// 81 and moves the whole message.
TEST_F(StreamFixture, ItemThatExactlyFillsTheRowStaysOnIt) {
  const std::string message = "ERROR - turns count larger than 10000";
  writer.printText("calculating" + std::string(32, '.'));
  writer.printTextLine(message);
  EXPECT_EQ(out.bytes(), "calculating" + std::string(32, '.') + message + "\r\n");

  // Only the recorded bytes are dropped here; the writer is at column 1 again because
  // printTextLine ended the row.
  out.clear();
  writer.printText("calculating" + std::string(33, '.'));
  writer.printTextLine(message);
  EXPECT_EQ(out.bytes(), "calculating" + std::string(33, '.') + "\r\n" + message + "\r\n");
}

TEST_F(StreamFixture, NumberMovesWholeWithItsSignAndBlank) {
  writer.printText(std::string(69, 'x'));
  writer.printNumber(12345678.0F);  // " 1.234568E+07 " is 14 bytes, 11 columns are left
  EXPECT_EQ(out.bytes(), std::string(69, 'x') + "\r\n 1.234568E+07 ");
}

TEST_F(StreamFixture, TextLongerThanARowStartsAtColumnOneAndIsNotBroken) {
  writer.printText("ab");
  writer.printText(std::string(100, 'y'));
  // No wrapping in the stream: the long item only starts a fresh line.
  EXPECT_EQ(out.bytes(), "ab\r\n" + std::string(100, 'y'));
  EXPECT_EQ(writer.state().streamColumn, 101);
  // The column stands at 101 here, so a fit test on the column alone would add a line end.
  writer.printText("");  // an empty text always fits
  EXPECT_EQ(out.bytes(), "ab\r\n" + std::string(100, 'y'));
}

TEST_F(StreamFixture, WriteTextIgnoresTheFitRule) {
  writer.printText(std::string(79, 'p'));
  writer.writeText("? ");
  EXPECT_EQ(out.bytes(), std::string(79, 'p') + "? ");
}

// The bytes already written still stand on the stream's row, so the next item must be measured
// from column 4.
TEST_F(StreamFixture, ClearScreenWritesNothingAndKeepsTheStreamColumn) {
  writer.printText("abc");
  writer.clearScreen();
  EXPECT_EQ(out.bytes(), "abc");
  EXPECT_EQ(writer.state().streamColumn, 4);
}

TEST_F(StreamFixture, StreamOutputIsNeverCopiedToThePrinter) {
  writer.togglePrinterEcho();
  writer.printTextLine("abc");
  EXPECT_EQ(printer.bytes(), "");
}

struct ScreenFixture : ::testing::Test {
  ScreenGrid display{80, 25};
  StringSink out;
  StringSink printer;
  ConsoleWriter writer{OutputMode::screen, display, out, printer};

  void SetUp() override {
    display.fill('#');  // old text that the clear must remove
    writer.clearScreen();
  }
  std::string row(int r) const { return std::string(display.row(r)); }
};

// Grid rows come back at full width, so expected text needs its blanks. resize also cuts: text
// longer than width loses its tail.
std::string padded(std::string text, std::size_t width = 80) {
  text.resize(width, ' ');
  return text;
}

TEST_F(ScreenFixture, ClearBlanksEveryRowTheLastIncludedAndHidesTheCursor) {
  EXPECT_EQ(display.screenText(), std::string(24, '\n'));
  EXPECT_EQ(display.cell(25, 80), ' ');
  EXPECT_FALSE(display.cursorVisible());
  EXPECT_EQ(writer.state().cursorRow, 1);
  EXPECT_EQ(writer.state().cursorColumn, 1);
  EXPECT_EQ(out.bytes(), "");  // the clear writes nothing into the stream
}

// After 11 + 69 = 80 characters the writer stays on row 1 at column 81, and the next item does the
// wrap. The 70th dot then lands in column 1 of row 2 and leaves column 2.
TEST_F(ScreenFixture, SixtyNinthDotEndsTheRowAndTheSeventiethStartsTheNext) {
  writer.printText("calculating");
  for (int dot = 1; dot <= 69; ++dot) writer.printText(".");
  EXPECT_EQ(row(1), "calculating" + std::string(69, '.'));
  EXPECT_EQ(writer.state().cursorColumn, 81);  // the wrap is pending
  EXPECT_EQ(display.cursorColumn(), 80);       // the visible cursor stays in the last column
  writer.printText(".");
  EXPECT_EQ(row(2), padded("."));
  EXPECT_EQ(writer.state().cursorRow, 2);
  EXPECT_EQ(writer.state().cursorColumn, 2);
}

TEST_F(ScreenFixture, TurnLimitMessageFitsAfter32DotsAndMovesAfter33) {
  const std::string message = "ERROR - turns count larger than 10000";
  writer.printText("calculating" + std::string(32, '.'));
  writer.printTextLine(message);
  EXPECT_EQ(row(1), "calculating" + std::string(32, '.') + message);
  EXPECT_EQ(writer.state().cursorRow, 2);

  writer.printText("calculating" + std::string(33, '.'));
  writer.printTextLine(message);
  EXPECT_EQ(row(2), padded("calculating" + std::string(33, '.')));
  EXPECT_EQ(row(3), padded(message));
  EXPECT_EQ(writer.state().cursorRow, 4);
}

// The pending wrap and the line end count as one move; done separately they would leave row 2
// empty and the cursor on row 3.
TEST_F(ScreenFixture, RowFilledToTheLastColumnThenEndedMovesDownOneRow) {
  writer.printTextLine(std::string(80, 'x'));
  EXPECT_EQ(writer.state().cursorRow, 2);
  EXPECT_EQ(writer.state().cursorColumn, 1);
  EXPECT_EQ(row(2), padded(""));
}

TEST_F(ScreenFixture, TextLongerThanARowWrapsFromColumnOne) {
  writer.printText("ab");
  writer.printText(std::string(100, 'y'));
  EXPECT_EQ(row(1), padded("ab"));
  EXPECT_EQ(row(2), std::string(80, 'y'));
  EXPECT_EQ(row(3), padded(std::string(20, 'y')));
}

TEST_F(ScreenFixture, LineEndAtTheWindowBottomScrollsAndSparesTheLastRow) {
  display.putCells(25, 1, "key line");
  // Line ends 1 to 23 just move the cursor down; the 24th finds it on row 24 and scrolls rows 1 to
  // 24 only.
  for (int r = 1; r <= 24; ++r) writer.printTextLine("row " + std::to_string(r));
  // The 24th line end scrolled: row 1 is gone, row 24 is blank, row 25 kept.
  EXPECT_EQ(row(1), padded("row 2"));
  EXPECT_EQ(row(23), padded("row 24"));
  EXPECT_EQ(row(24), padded(""));
  EXPECT_EQ(row(25), padded("key line"));
  EXPECT_EQ(writer.state().cursorRow, 24);
}

TEST_F(ScreenFixture, NumbersAreItemsWithTheirSignAndOneBlank) {
  writer.printText("Overall coil diameter ......");
  writer.printNumber(23.5F);
  writer.printTextLine("mm");
  writer.printNumberLine(-0.5F);
  EXPECT_EQ(row(1), padded("Overall coil diameter ...... 23.5 mm"));
  // The minus takes the sign's place and no zero precedes the point. Padding hides the blank
  // behind -.5; row 1 shows that blank between 23.5 and mm.
  EXPECT_EQ(row(2), padded("-.5"));
}

TEST_F(ScreenFixture, PrinterEchoCopiesScreenOutputWithCrLf) {
  writer.togglePrinterEcho();
  writer.printText("ab");
  writer.lineEnd();
  writer.writeChar('c');
  EXPECT_EQ(printer.bytes(), "ab\r\nc");
  EXPECT_EQ(out.bytes(), "");
}

// Where the shell's next line goes: column 1 of the row below the last
// printed row, never over it.
TEST(NextOutputPlace, BelowTheLastPrintedRow) {
  struct Case {
    const char* name;
    OutputMode mode;
    std::string typed;   // shown on the screen row 1 only (the editor's echo)
    bool endRow;         // the row ended with a line end
    int expectedRow;
  };
  const Case cases[] = {
      {"screen, row ended", OutputMode::screen, "20", true, 2},
      {"screen, row left open", OutputMode::screen, "0.5", false, 2},
      {"screen, row filled to its last column", OutputMode::screen, std::string(80, 'x'), false, 2},
      {"stream, answer shown and broken off", OutputMode::stream, "0.5", false, 2},
      {"stream, answer ended", OutputMode::stream, "20", true, 2},
      {"nothing on the row", OutputMode::screen, "", false, 1},
  };
  for (const Case& c : cases) {
    ScreenGrid display{80, 25};
    StringSink out;
    StringSink printer;
    ConsoleWriter writer{c.mode, display, out, printer};
    writer.clearScreen();
    for (const char byte : c.typed) writer.screenWriteChar(static_cast<unsigned char>(byte));
    if (c.endRow) writer.screenLineEnd(false);
    // 80 characters leave the wrap pending on row 1, so the filled row must lead to row 2, not 3;
    // a row already ended gets no second line end.
    writer.placeCursorForNextOutput();
    EXPECT_EQ(display.cursorRow(), c.expectedRow) << c.name;
    EXPECT_EQ(display.cursorColumn(), 1) << c.name;
  }
}

TEST(ScreenWriter, NarrowScreenWrapsBannerLines) {
  ScreenGrid display(40, 25);
  StringSink out;
  StringSink printer;
  ConsoleWriter writer(OutputMode::screen, display, out, printer);
  writer.clearScreen();
  // 17 + 39 = 56 is wider than 40, so row 1 takes 17 blanks and 23 signs, and row 2 the other 16.
  writer.printTextLine(std::string(17, ' ') + std::string(39, '='));
  EXPECT_EQ(display.row(1), std::string(17, ' ') + std::string(23, '='));
  EXPECT_EQ(display.row(2), std::string(16, '=') + std::string(24, ' '));
  EXPECT_EQ(writer.state().cursorRow, 3);
}

}  // namespace
}  // namespace zepra

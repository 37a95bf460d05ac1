/*
 * Checks how a run ends: the wording of a failure, where a failure or break report goes, and when
 * a key is asked for at the end. The report tests write some text first, to show how the report
 * joins on to unfinished output in a stream or on the screen. reportFailure returns its condition,
 * while breakNow throws it inside RunStopped; endProgram is given an ending and the redirections
 * and decides about the key. A logging keyboard records the order of the keyboard calls.
 */
#include "console/run_end.h"

#include <gtest/gtest.h>

#include <string>

#include "console/console_writer.h"
#include "console/keyboard.h"
#include "console/screen_grid.h"
#include "tests/support/memory_streams.h"
#include "tests/support/stream_console.h"

namespace zepra {
namespace {

using testing::StringSink;

// The keyboard's calls in order: 'd' discard, 'w' wait. At the wait it
// notes the screen's row 2, where a request on a blank screen stands.
class LoggingKeyboard final : public Keyboard {
 public:
  // Without a display only the calls are logged, which is enough for the break tests.
  explicit LoggingKeyboard(const ScreenGrid* display = nullptr) : display_(display) {}
  void discardTypeahead() override { calls += 'd'; }
  void waitForKey() override {
    calls += 'w';
    // Copied at this moment because the screen changes again after the wait, when the cursor moves
    // on.
    if (display_ != nullptr) rowAtWait = display_->row(2);
  }
  std::string calls;
  std::string rowAtWait;

 private:
  // Borrowed, not owned: the grid must outlive the keyboard.
  const ScreenGrid* display_;
};

struct FailureRowCase {
  std::string_view message;
  StepLine line;
  // Takes a FaultOperation or a ConsolePlace; either one supplies the offset of the address.
  FailurePlace place;
  std::string_view row;
};

TEST(FailureRow, NamesTheMessageTheLineAndTheAddress) {
  // Segment 1000 + the line, offset 16 times the place's code, in hexadecimal.
  const FailureRowCase cases[] = {
      {message::kDivisionByZero, 590, FaultOperation::DcResistance,
       "Division by zero in line 590 of module ZEPRA    at address 124E:0090"},
      {message::kOverflow, 2080, FaultOperation::WheelerInductance,
       "Overflow in line 2080 of module ZEPRA    at address 1820:0060"},
      {message::kOverflow, 215, FaultOperation::ConvertInductance,
       "Overflow in line 215 of module ZEPRA    at address 10D7:0010"},
      {message::kOverflow, 900, FaultOperation::ReportFigure,
       "Overflow in line 900 of module ZEPRA    at address 1384:00D0"},
      {message::kOverflow, 110, FaultOperation::Unattributed,
       "Overflow in line 110 of module ZEPRA    at address 106E:0000"},
      {message::kInputPastEnd, 230, ConsolePlace::AnswerInput,
       "Input past end of file in line 230 of module ZEPRA    at address 10E6:0200"},
      {message::kDeviceFault, 130, ConsolePlace::PrinterEcho,
       "Device fault in line 130 of module ZEPRA    at address 1082:0210"},
  };
  for (const FailureRowCase& c : cases) {
    EXPECT_EQ(failureRow(c.message, c.line, c.place), c.row);
  }
}

// Two kinds share one text, so the message alone cannot tell an invalid operation from an
// overflow.
TEST(FaultMessage, InvalidOperationIsReportedAsOverflow) {
  EXPECT_EQ(faultMessage(FaultKind::DivisionByZero), "Division by zero");
  EXPECT_EQ(faultMessage(FaultKind::InvalidOperation), "Overflow");
  EXPECT_EQ(faultMessage(FaultKind::Overflow), "Overflow");
}

TEST(ReportFailure, GoesToTheRedirectedStreamBetweenLineEnds) {
  testing::StreamConsole console;
  console.writer.printText("calculating.");
  // The text before has no line end, so the report puts a CR LF in front of itself as well as
  // behind.
  const EndCondition condition = reportFailure(console.target, message::kDivisionByZero, 590,
                                               FaultOperation::DcResistance);
  EXPECT_EQ(console.out.bytes(),
            "calculating.\r\nDivision by zero in line 590 of module ZEPRA    at address "
            "124E:0090\r\n");
  EXPECT_EQ(condition.ending, Ending::failure);
  EXPECT_EQ(condition.message, message::kDivisionByZero);
}

// Members are built in the order they are declared, so display, out and printer must stay above
// writer, and writer above target. Each test gets a fresh set.
struct ScreenReport : ::testing::Test {
  ScreenGrid display{80, 25};
  StringSink out;
  StringSink printer;
  ConsoleWriter writer{OutputMode::screen, display, out, printer};
  ReportTarget target{writer};

  void SetUp() override { writer.clearScreen(); }
};

TEST_F(ScreenReport, FailureContinuesFromTheVisibleCursorAsPlainText) {
  writer.printText("calculating.");
  reportFailure(target, message::kInputPastEnd, 230, ConsolePlace::AnswerInput);
  EXPECT_EQ(display.row(1).substr(0, 13), "calculating. ");
  // The message has 74 characters; the 75th column shows that a blank follows it.
  EXPECT_EQ(display.row(2).substr(0, 75),
            "Input past end of file in line 230 of module ZEPRA    at address 10E6:0200 ");
  EXPECT_EQ(display.cursorRow(), 3);
  EXPECT_EQ(display.cursorColumn(), 1);
  EXPECT_EQ(out.bytes(), "");
}

TEST_F(ScreenReport, BreakAtAPendingWrapReplacesTheLastColumn) {
  // Eighty characters fill the row exactly, and the cursor stays in column 80 until more text
  // comes.
  writer.printText(std::string(80, 'x'));  // the wrap is pending
  LoggingKeyboard keyboard;
  try {
    // A try block instead of EXPECT_THROW, so that the condition inside the exception can be
    // checked.
    breakNow(target, keyboard);
    FAIL() << "breakNow returned";
  } catch (const RunStopped& stopped) {
    EXPECT_EQ(stopped.condition.ending, Ending::breakEnd);
  }
  // The report *Break* starts at the visible cursor in column 80, so its first star overwrites the
  // last x and Break* goes on in row 2.
  EXPECT_EQ(display.row(1), std::string(79, 'x') + "*");
  EXPECT_EQ(display.row(2).substr(0, 7), "Break* ");
  EXPECT_EQ(keyboard.calls, "d");  // the typeahead goes first
}

TEST(BreakReport, GoesToTheRedirectedStreamWithoutALineEnd) {
  testing::StreamConsole console;
  console.writer.printText("calculating...");
  LoggingKeyboard keyboard;
  EXPECT_THROW(breakNow(console.target, keyboard), RunStopped);
  // In the stream nothing is overwritten: the whole *Break* follows the text, with no CR LF on
  // either side, unlike a failure.
  EXPECT_EQ(console.out.bytes(), "calculating...*Break*");
}

struct KeyRequestCase {
  Ending ending;
  bool inputRedirected;
  bool outputRedirected;
  bool consoleOfItsOwn;
  bool asksForAKey;
};

TEST(EndProgram, AsksForAKeyAfterAnEarlyEndOnTheConsoleOrAnyEndOnItsOwn) {
  // A key is asked for only if neither input nor output is redirected, and then if the run ended
  // early or the console is its own. A normal end on a shared console therefore returns at once,
  // and a redirected input rules out the request even on an own console.
  const KeyRequestCase cases[] = {
      {Ending::normalEnd, false, false, false, false}, {Ending::breakEnd, false, false, false, true},
      {Ending::failure, false, false, false, true},    {Ending::failure, true, false, false, false},
      {Ending::failure, false, true, false, false},    {Ending::breakEnd, true, true, false, false},
      {Ending::normalEnd, false, false, true, true},   {Ending::failure, false, false, true, true},
      {Ending::normalEnd, true, false, true, false},   {Ending::normalEnd, false, true, true, false},
  };
  for (const KeyRequestCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "ending " << static_cast<int>(c.ending) << ", input "
                                      << c.inputRedirected << ", output " << c.outputRedirected
                                      << ", own console " << c.consoleOfItsOwn);
    ScreenGrid display(80, 25);
    StringSink out;
    StringSink printer;
    // The mode and the outputRedirected flag are passed separately, so the test keeps them in step
    // here.
    ConsoleWriter writer(c.outputRedirected ? OutputMode::stream : OutputMode::screen, display,
                         out, printer);
    writer.clearScreen();
    LoggingKeyboard keyboard(&display);
    // The message is not printed again at this point: in the failure rows the stream stays empty
    // and the screen shows at most the key request.
    endProgram(ReportTarget{writer}, keyboard,
               {c.ending, c.ending == Ending::failure ? message::kOverflow : ""},
               Redirection{.inputRedirected = c.inputRedirected,
                           .outputRedirected = c.outputRedirected,
                           .consoleOfItsOwn = c.consoleOfItsOwn});
    EXPECT_EQ(out.bytes(), "");
    if (c.asksForAKey) {
      // The request is on the screen before the wait; the line end after it.
      EXPECT_EQ(keyboard.calls, "dw");
      EXPECT_EQ(keyboard.rowAtWait.substr(0, 32), "Hit any key to return to system ");
      // Trailing blanks are left out of screenText. The 25 rows are joined by 24 line ends: one
      // before the request, 23 after it.
      EXPECT_EQ(display.screenText(), "\nHit any key to return to system" + std::string(23, '\n'));
      EXPECT_EQ(display.cursorRow(), 3);
      EXPECT_EQ(display.cursorColumn(), 1);
    } else {
      // Without a request the typeahead is not discarded either.
      EXPECT_EQ(keyboard.calls, "");
      EXPECT_EQ(display.screenText(), std::string(24, '\n'));
    }
  }
}

}  // namespace
}  // namespace zepra

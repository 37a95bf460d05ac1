// The whole dialogue in memory: the stream mode with a redirected input and
// output, and the screen with typed keys, through every way a run ends.
#include "console/dialogue.h"

#include <gtest/gtest.h>

#include <csignal>
#include <deque>
#include <string>
#include <vector>

#include "console/console_writer.h"
#include "console/keyboard.h"
#include "console/keyboard_watch.h"
#include "console/line_editor.h"
#include "console/run_end.h"
#include "console/screen_grid.h"
#include "tests/support/memory_streams.h"
#include "tests/support/redirected_run.h"

namespace zepra {
namespace {

using testing::StringSink;

// Rows carry no line ends, so the same tables serve streamOf, which adds CR LF to each row, and
// screenOf, which joins them with newlines.
constexpr std::string_view kBannerRows[] = {
    "                 =======================================",
    "                 =     Z E P R A   K U L V A N T E     =",
    "                 =              K.T.R.W.               =",
    "                 =======================================",
};

// These figures belong to the answers 1, 0.5 and 20. The blank behind 6, 269 and 44 is the one
// printed after a number: the redirected test compares it byte for byte, while screenOf drops it.
constexpr std::string_view kReportRows[] = {
    "Overall coil diameter ...... 26 mm",
    "Average coil diameter ...... 23 mm",
    "Depth of coil  ............. 3 mm",
    "length of coil ............. 22.41667 mm",
    "length of wire (approx)..... 19.43703 m",
    "Number of layers............ 6 ",
    "Number of turns............. 269 ",
    "Number of turns per layer... 44 ",
    "Actual inductance .......... 1.002192 millihenries",
    "Coil DC resistance.......... 1.706919 Ohms",
};

using Rows = std::vector<std::string>;

// Rows as the redirected stream has them, each ended by CR LF.
std::string streamOf(const Rows& rows) {
  std::string bytes;
  for (const std::string& row : rows) {
    bytes += row;
    bytes += "\r\n";
  }
  return bytes;
}

Rows withBanner(Rows rows) {
  rows.insert(rows.begin(), std::begin(kBannerRows), std::end(kBannerRows));
  return rows;
}

Rows withReport(Rows rows) {
  rows.insert(rows.end(), {"", "calculating......", ""});
  rows.insert(rows.end(), std::begin(kReportRows), std::end(kReportRows));
  return rows;
}

// The keyboard's calls in order: 'd' discard, 'w' wait.
class LoggingKeyboard final : public Keyboard {
 public:
  void discardTypeahead() override { calls += 'd'; }
  void waitForKey() override { calls += 'w'; }
  std::string calls;
};

// A feed with nothing to gather: the watch only keeps the keyboard whose
// typeahead a break discards.
class NoFeed final : public WatchFeed {
 public:
  void gather(KeyboardWatch&) override {}
  bool waitWhilePaused(KeyboardWatch&) override { return true; }
};

// Typed keys: the script, then the end of the keys.
class ScriptedKeys final : public KeySource {
 public:
  std::optional<Key> nextKey() override {
    if (keys.empty()) return std::nullopt;
    const Key key = keys.front();
    keys.pop_front();
    return key;
  }
  // Says no even while script keys are left; they are taken only by nextKey, in order.
  bool keyWaiting() override { return false; }
  // Covers characters only, with \r ending an answer; a named key such as Home has to be pushed on
  // keys directly.
  void type(std::string_view text) {
    for (const char c : text) keys.push_back(Key::character(static_cast<std::uint8_t>(c)));
  }
  std::deque<Key> keys;
};

struct RedirectedCase {
  const char* name;
  std::string input;
  Rows rows;
};

// The exit code is 0 in each case, failures included. Answers from the redirected input appear
// behind their prompts in the output, and a refused one is followed by a blank row, the complaint
// and the same prompt again. In the turn limit case 11 + 69 = 80 fills the first row; the other 30
// dots and the 37 characters of the message fit on the next.
TEST(RedirectedDialogue, EveryEndingByteForByte) {
  const RedirectedCase cases[] = {
      {"typical run",
       "1\r\n0.5\r\n20\r\n",
       withBanner(withReport({"Inductance in millihenries (mH)? 1", "Diameter of wire in mm? 0.5",
                              "Diameter of coil form in mm? 20"}))},
      {"refused answers asked again",
       "abc\r\n12.5%\r\n1\r\n1,5\r\n0.5\r\n20\r\n",
       withBanner(withReport({"Inductance in millihenries (mH)? abc", "", "Redo from start",
                              "Inductance in millihenries (mH)? 12.5%", "", "Type mismatch",
                              "Redo from start", "Inductance in millihenries (mH)? 1",
                              "Diameter of wire in mm? 1,5", "", "Redo from start",
                              "Diameter of wire in mm? 0.5", "Diameter of coil form in mm? 20"}))},
      {"turn limit",
       "1\r\n-0.5\r\n20\r\n",
       withBanner({"Inductance in millihenries (mH)? 1", "Diameter of wire in mm? -0.5",
                   "Diameter of coil form in mm? 20", "", "calculating" + std::string(69, '.'),
                   std::string(30, '.') + "ERROR - turns count larger than 10000"})},
      {"division by zero in the finishing",
       "1\r\n0\r\n20\r\n",
       withBanner({"Inductance in millihenries (mH)? 1", "Diameter of wire in mm? 0",
                   "Diameter of coil form in mm? 20", "", "calculating.",
                   "Division by zero in line 590 of module ZEPRA    at address 124E:0090"})},
      {"overflow in the first conversion",
       "1E36\r\n",
       withBanner({"Inductance in millihenries (mH)? 1E36", "",
                   "Overflow in line 215 of module ZEPRA    at address 10D7:0010"})},
      {"input past its end",
       "1\r\n0.5\r\n",
       withBanner({"Inductance in millihenries (mH)? 1", "Diameter of wire in mm? 0.5",
                   "Diameter of coil form in mm? ",
                   "Input past end of file in line 230 of module ZEPRA    at address "
                   "10E6:0200"})},
  };
  for (const RedirectedCase& c : cases) {
    // The whole output is compared as one string, so an extra byte or a missing CR LF after the
    // last row fails the case too.
    const testing::RedirectedRun run = testing::runRedirected(englishTexts(), c.input);
    EXPECT_EQ(run.exitCode, 0) << c.name;
    EXPECT_EQ(run.out, streamOf(c.rows)) << c.name;
  }
}

// A printer that takes everything, or refuses as a device that is not ready.
class Printer final : public ByteSink {
 public:
  void write(std::string_view) override {
    // While fails is set every write throws, so the report of the failure has to reach the screen
    // although the printer still refuses.
    if (fails) throw DeviceFailure{message::kDeviceFault, ConsolePlace::PrinterEcho};
  }
  bool fails = false;
};

// The screen with typed keys: neither stream redirected.
struct ScreenDialogue : ::testing::Test {
  // The order of the members matters: the writer is built from the display and the sinks, the
  // watch from the flag and the writer, answers from the writer, keys and watch, the gate from the
  // watch, and the console from the writer, answers, keyboard and gate.
  ScreenGrid display{80, 25};
  StringSink out;
  Printer printer;
  ConsoleWriter writer{OutputMode::screen, display, out, printer};
  // A type that a signal handler may set; it stays 0 in these tests, where Ctrl+C comes in as a
  // typed key.
  volatile std::sig_atomic_t flag = 0;
  KeyboardWatch watch{flag, writer, ReportTarget{writer}};
  NoFeed feed;
  LoggingKeyboard keyboard;
  ScriptedKeys keys;
  LineEditor answers{writer, keys, watch, Redirection{}};
  StepGate gate = watch.gate();
  Console console{writer, answers, keyboard, gate, Redirection{}};

  ScreenDialogue() {
    // Has to come before the run, so that a break finds the keyboard whose typeahead it discards.
    watch.attach(feed, keyboard);
    display.fill('#');  // what the screen held before the run
  }

  void run() {
    EXPECT_EQ(runDialogue(englishTexts(), console), 0);
    EXPECT_EQ(out.bytes(), "");
  }

  // The screen's text: the rows given, then blank rows to the 25th, each
  // without its trailing blanks.
  static std::string screenOf(const Rows& rows) {
    std::string text;
    for (std::size_t r = 0; r < 25; ++r) {
      // For an empty or blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so substr
      // yields an empty text.
      if (r < rows.size()) text += rows[r].substr(0, rows[r].find_last_not_of(' ') + 1);
      // 25 rows have 24 newlines between them, as in screenText. Rows past the 25th in the list
      // would be left out unnoticed; the typical run has 20.
      if (r < 24) text += '\n';
    }
    return text;
  }
};

TEST_F(ScreenDialogue, TypicalRunEndsWithoutTheKeyRequest) {
  keys.type("1\r0.5\r20\r");
  run();
  EXPECT_EQ(display.screenText(),
            screenOf(withBanner(withReport({"Inductance in millihenries (mH)? 1",
                                            "Diameter of wire in mm? 0.5",
                                            "Diameter of coil form in mm? 20"}))));
  EXPECT_EQ(keyboard.calls, "");
}

TEST_F(ScreenDialogue, CtrlCInAnAnswerBreaksBehindItsTextAndAsksForAKey) {
  keys.type("1\r0.5");
  // Moves the cursor off the end of the answer, so the test proves that *Break* goes behind 0.5
  // and not over it.
  keys.keys.push_back(Key::named(KeyName::home));
  keys.type("\x03");
  run();
  EXPECT_EQ(display.screenText(),
            screenOf(withBanner({"Inductance in millihenries (mH)? 1",
                                 "Diameter of wire in mm? 0.5*Break*",
                                 "Hit any key to return to system"})));
  EXPECT_EQ(keyboard.calls, "ddw");  // the break's discard, then the request's
}

TEST_F(ScreenDialogue, FailureReportLeavesABlankRowBeforeTheKeyRequest) {
  keys.type("1\r0\r20\r");
  run();
  EXPECT_EQ(display.screenText(),
            screenOf(withBanner({"Inductance in millihenries (mH)? 1", "Diameter of wire in mm? 0",
                                 "Diameter of coil form in mm? 20", "", "calculating.",
                                 "Division by zero in line 590 of module ZEPRA    at address "
                                 "124E:0090",
                                 "", "Hit any key to return to system"})));
  // The discard comes before the wait, so a key typed earlier cannot answer the request.
  EXPECT_EQ(keyboard.calls, "dw");
}

TEST_F(ScreenDialogue, PrinterFailureStopsTheRunAtTheStepThatEchoed) {
  printer.fails = true;
  // The echo is on from the first banner row, so the failure comes there: that row is already on
  // the screen when the printer throws, and the report follows on the next row.
  writer.togglePrinterEcho();
  run();
  EXPECT_EQ(display.screenText(),
            screenOf({std::string(kBannerRows[0]),
                      "Device fault in line 130 of module ZEPRA    at address 1082:0210", "",
                      "Hit any key to return to system"}));
  EXPECT_EQ(keyboard.calls, "dw");
}

}  // namespace
}  // namespace zepra

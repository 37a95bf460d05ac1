/*
 * Checks how a keyboard watch reacts to break, pause and printer events once a flag is raised, and
 * how single keys map to such events. A test queues event batches and pause outcomes on the
 * scripted feed, raises the flag and runs one check; the watch calls back into the feed, which
 * records the events into it. A stop arrives as a thrown RunStopped, which the fixture turns into
 * a bool. Results are read from the console bytes, the echo state and the counters of the two
 * fakes.
 */
#include "console/keyboard_watch.h"

#include <gtest/gtest.h>

#include <csignal>
#include <deque>
#include <string>
#include <vector>

#include "console/console_writer.h"
#include "console/display.h"
#include "console/keyboard.h"
#include "tests/support/stream_console.h"

namespace zepra {
namespace {

using Console = testing::StreamConsole;

class CountingKeyboard final : public Keyboard {
 public:
  void discardTypeahead() override { ++discards; }
  void waitForKey() override {}
  int discards = 0;
};

// A feed that plays a script: each gather() records the next batch of
// events; each wait while paused ends either with a key (true) or with a
// batch of events recorded meanwhile (false).
class ScriptedFeed final : public WatchFeed {
 public:
  struct PausedWait {
    bool key;
    std::vector<WatchEvent> events;
  };

  void gather(KeyboardWatch& watch) override {
    // Counted before the empty check, so a call that finds no batch still shows up in the count.
    ++gathers;
    if (batches.empty()) return;
    for (const WatchEvent event : batches.front()) watch.record(event);
    batches.pop_front();
  }
  bool waitWhilePaused(KeyboardWatch& watch) override {
    ++pausedWaits;
    // ADD_FAILURE does not leave the function. Returning true on the next line ends the pause, so
    // a script that is too short fails instead of reading the front of an empty deque.
    if (waits.empty()) ADD_FAILURE() << "held in a pause the script does not end";
    if (waits.empty()) return true;
    const PausedWait wait = waits.front();
    waits.pop_front();
    for (const WatchEvent event : wait.events) watch.record(event);
    return wait.key;
  }

  std::deque<std::vector<WatchEvent>> batches;
  std::deque<PausedWait> waits;
  int gathers = 0;
  int pausedWaits = 0;
};

struct WatchFixture : ::testing::Test {
  volatile std::sig_atomic_t flag = 0;
  Console console;
  // Built from the flag and the console, so both must be declared above it. The feed and the
  // keyboard come later and are attached in the constructor body, when they exist.
  KeyboardWatch watch{flag, console.writer, console.target};
  ScriptedFeed feed;
  CountingKeyboard keyboard;

  WatchFixture() { watch.attach(feed, keyboard); }

  // Raises the flag the way a signal handler does and runs one check;
  // returns whether it stopped the run.
  bool signalAndCheck(std::vector<WatchEvent> batch) {
    feed.batches.push_back(std::move(batch));
    flag = 1;
    try {
      watch.breakCheck();
    } catch (const RunStopped& stopped) {
      EXPECT_EQ(stopped.condition.ending, Ending::breakEnd);
      return true;
    }
    return false;
  }
};

TEST_F(WatchFixture, NothingRecordedMeansTheFeedIsNeverAsked) {
  StepGate gate = watch.gate();
  for (int i = 0; i < 1000; ++i) gate.enter(line::kTurnMidpoint);
  watch.breakCheck();
  EXPECT_EQ(feed.gathers, 0);
  EXPECT_EQ(console.out.bytes(), "");
}

TEST_F(WatchFixture, BreakMakesTheReportAfterDiscardingTypeahead) {
  console.writer.printText("calculating...");
  EXPECT_TRUE(signalAndCheck({WatchEvent::breakKey}));
  EXPECT_EQ(console.out.bytes(), "calculating...*Break*");
  EXPECT_EQ(keyboard.discards, 1);
}

TEST_F(WatchFixture, TheGateRunsTheCheckWhileTheFlagIsUp) {
  StepGate gate = watch.gate();
  feed.batches.push_back({WatchEvent::breakKey});
  flag = 1;
  EXPECT_THROW(gate.enter(line::kTurnInductance), RunStopped);
  // The gate takes the new line before it runs the check, so the line is already right when the
  // exception leaves enter().
  EXPECT_EQ(gate.line(), line::kTurnInductance);
}

TEST_F(WatchFixture, PrinterEventsSwitchTheEchoInOrder) {
  EXPECT_FALSE(signalAndCheck({WatchEvent::printerEcho}));
  EXPECT_TRUE(console.writer.state().printerEcho);
  // Each event flips the echo, so three flips from on go off, on, off.
  EXPECT_FALSE(signalAndCheck({WatchEvent::printerEcho, WatchEvent::printerEcho,
                               WatchEvent::printerEcho}));
  EXPECT_FALSE(console.writer.state().printerEcho);
  EXPECT_EQ(console.out.bytes(), "");
}

TEST_F(WatchFixture, PauseHoldsUntilAKeyAndTheRunGoesOn) {
  feed.waits.push_back({true, {}});
  EXPECT_FALSE(signalAndCheck({WatchEvent::pause}));
  EXPECT_EQ(feed.pausedWaits, 1);
  EXPECT_FALSE(watch.paused());
  EXPECT_EQ(keyboard.discards, 0);
}

TEST_F(WatchFixture, EventsDuringThePauseAreTakenWhileItHolds) {
  // A printer event while paused switches the echo and the pause goes on;
  // the second pause event ends it without a key.
  feed.waits.push_back({false, {WatchEvent::printerEcho}});
  feed.waits.push_back({false, {WatchEvent::pause}});
  EXPECT_FALSE(signalAndCheck({WatchEvent::pause}));
  EXPECT_EQ(feed.pausedWaits, 2);
  EXPECT_TRUE(console.writer.state().printerEcho);
  EXPECT_FALSE(watch.paused());
}

TEST_F(WatchFixture, BreakDuringAPauseOnlyEndsIt) {
  feed.waits.push_back({false, {WatchEvent::breakKey}});
  EXPECT_FALSE(signalAndCheck({WatchEvent::pause}));
  // The break is used up by ending the pause: no report is written and no typeahead discarded.
  EXPECT_EQ(console.out.bytes(), "");
  EXPECT_FALSE(watch.paused());
  EXPECT_EQ(keyboard.discards, 0);
  // Once not paused, the next break breaks.
  EXPECT_TRUE(signalAndCheck({WatchEvent::breakKey}));
  EXPECT_EQ(console.out.bytes(), "*Break*");
}

TEST_F(WatchFixture, OfTwoBreaksDuringAPauseTheSecondBreaks) {
  // In one batch as well: the pause, the break that ends it, the break.
  feed.waits.push_back({false, {WatchEvent::breakKey, WatchEvent::breakKey}});
  EXPECT_TRUE(signalAndCheck({WatchEvent::pause}));
  EXPECT_TRUE(signalAndCheck({WatchEvent::pause, WatchEvent::breakKey, WatchEvent::breakKey}));
  // Still 1 after both checks. In the second, the first break of the batch ends the pause before
  // the feed has to be asked to wait.
  EXPECT_EQ(feed.pausedWaits, 1);
}

TEST_F(WatchFixture, ABreakBeforeAPauseStillBreaksAfterThePauseEnds) {
  // Break, then pause, in one batch: the pending break waits for the pause.
  feed.waits.push_back({true, {}});
  // The earlier break does not count as the one that ends the pause, so the scripted key is still
  // needed.
  EXPECT_TRUE(signalAndCheck({WatchEvent::breakKey, WatchEvent::pause}));
  EXPECT_EQ(feed.pausedWaits, 1);
}

TEST_F(WatchFixture, DroppedEventsDoNothing) {
  watch.record(WatchEvent::breakKey);
  watch.dropEvents();
  // The flag goes up with an empty batch, so only a break left over from before dropEvents() could
  // stop the run.
  EXPECT_FALSE(signalAndCheck({}));
}

TEST(WatchKey, StandInsBecomeEventsAndOnlyThePrinterKeyGoesOn) {
  struct Case {
    Key key;
    std::optional<WatchEvent> event;
    std::optional<Key> passedOn;
  };
  // 0x13 is swallowed as a pause, while 0x10 yields its event and also goes on, changed to the
  // named key. 0x03 yields no event here and passes through like an ordinary character.
  const Case cases[] = {
      {Key::character(0x13), WatchEvent::pause, std::nullopt},
      {Key::character(0x10), WatchEvent::printerEcho, Key::named(KeyName::ctrlPrintScreen)},
      {Key::character(0x03), std::nullopt, Key::character(0x03)},
      {Key::character(0x11), std::nullopt, Key::character(0x11)},
      {Key::character('S'), std::nullopt, Key::character('S')},
      {Key::named(KeyName::function, 1), std::nullopt, Key::named(KeyName::function, 1)},
  };
  for (const Case& c : cases) {
    const WatchedKey watched = watchKey(c.key);
    EXPECT_EQ(watched.event, c.event) << int(c.key.code);
    EXPECT_EQ(watched.passedOn, c.passedOn) << int(c.key.code);
  }
  EXPECT_FALSE(resumesPause(Key::named(KeyName::insert)));
  // The key that starts a pause also ends it.
  EXPECT_TRUE(resumesPause(Key::character(0x13)));
}

}  // namespace
}  // namespace zepra

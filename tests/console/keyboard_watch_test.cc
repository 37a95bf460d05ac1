#include "console/keyboard_watch.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <deque>
#include <string>
#include <thread>
#include <vector>

#include "console/console_writer.h"
#include "console/display.h"
#include "console/keyboard.h"
#include "console/signals.h"
#include "console/terminal_keys.h"
#include "tests/support/memory_streams.h"

namespace zepra {
namespace {

using testing::StringSink;

// A writer in the stream mode: the break report lands in `out`.
struct Console {
  NoDisplay display;
  StringSink out;
  StringSink printer;
  ConsoleWriter writer{OutputMode::stream, display, out, printer};
  ReportTarget target{writer, true};
};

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
    ++gathers;
    if (batches.empty()) return;
    for (const WatchEvent event : batches.front()) watch.record(event);
    batches.pop_front();
  }
  bool waitWhilePaused(KeyboardWatch& watch) override {
    ++pausedWaits;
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
  KeyboardWatch watch{flag, console.writer.state(), console.target};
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
  EXPECT_EQ(gate.line(), line::kTurnInductance);
}

TEST_F(WatchFixture, PrinterEventsSwitchTheEchoInOrder) {
  EXPECT_FALSE(signalAndCheck({WatchEvent::printerEcho}));
  EXPECT_TRUE(console.writer.state().printerEcho);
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

TEST_F(WatchFixture, BreakEndsThePauseAndBreaks) {
  feed.waits.push_back({false, {WatchEvent::breakKey}});
  EXPECT_TRUE(signalAndCheck({WatchEvent::pause}));
  EXPECT_EQ(console.out.bytes(), "*Break*");
  EXPECT_FALSE(watch.paused());
}

TEST_F(WatchFixture, ABreakBeforeAPauseStillBreaksAfterThePauseEnds) {
  // Break, then pause, in one batch: the pending break waits for the pause.
  feed.waits.push_back({true, {}});
  EXPECT_TRUE(signalAndCheck({WatchEvent::breakKey, WatchEvent::pause}));
  EXPECT_EQ(feed.pausedWaits, 1);
}

TEST_F(WatchFixture, DroppedEventsDoNothing) {
  watch.record(WatchEvent::breakKey);
  watch.dropEvents();
  EXPECT_FALSE(signalAndCheck({}));
}

TEST(WatchKey, StandInsBecomeEventsAndOnlyThePrinterKeyGoesOn) {
  struct Case {
    Key key;
    std::optional<WatchEvent> event;
    std::optional<Key> passedOn;
  };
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
  EXPECT_TRUE(resumesPause(Key::character(0x13)));
}

// SIGINT through the real handlers: the handler only raises the flag, and
// the break comes with the next check.
TEST(SignalWatchTest, InterruptIsABreakAtTheNextCheck) {
  SignalWatch signals;
  Console console;
  KeyboardWatch watch(signals.flag(), console.writer.state(), console.target);
  SignalFeed feed(signals, nullptr);
  NoKeyboard keyboard;
  watch.attach(feed, keyboard);
  watch.breakCheck();
  ASSERT_EQ(signals.flag(), 0);
  ::raise(SIGINT);
  EXPECT_EQ(signals.flag(), 1);
  pollfd wake{signals.wakeFd(), POLLIN, 0};
  EXPECT_EQ(::poll(&wake, 1, 0), 1);
  EXPECT_THROW(watch.breakCheck(), RunStopped);
  EXPECT_EQ(console.out.bytes(), "*Break*");
}

TEST(SignalWatchTest, BrokenPipeIsIgnored) {
  SignalWatch signals;
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ::close(fds[0]);
  EXPECT_EQ(::write(fds[1], "x", 1), -1);
  EXPECT_EQ(errno, EPIPE);
  ::close(fds[1]);
}

// A pty of the test's own: the slave is the terminal the keys are read from,
// the master plays the user's keyboard.
class PtyKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(::grantpt(master_), 0);
    ASSERT_EQ(::unlockpt(master_), 0);
    slave_ = ::open(::ptsname(master_), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(slave_, 0);
    ASSERT_EQ(::tcgetattr(slave_, &found_), 0);
  }
  void TearDown() override {
    ::close(slave_);
    ::close(master_);
  }

  // Types the bytes and gives the pty a moment to pass them on whole.
  void type(std::string_view bytes) {
    ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::usleep(20'000);
  }

  // What the program wrote to the terminal (bracketed paste on and off).
  std::string shown() {
    std::string bytes;
    char block[256];
    pollfd out{master_, POLLIN, 0};
    while (::poll(&out, 1, 50) == 1) {
      const ssize_t n = ::read(master_, block, sizeof block);
      if (n <= 0) break;
      bytes.append(block, static_cast<std::size_t>(n));
    }
    return bytes;
  }

  int master_ = -1;
  int slave_ = -1;
  termios found_{};
  SignalWatch signals_;
  Console console_;
  KeyboardWatch watch_{signals_.flag(), console_.writer.state(), console_.target};
};

bool sameMode(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::equal(a.c_cc, a.c_cc + NCCS, b.c_cc);
}

TEST_F(PtyKeys, RawModeWhileReadingAndTheFoundModeAfter) {
  {
    TerminalKeys keys(slave_, nullptr, signals_, watch_, {});
    termios raw{};
    ASSERT_EQ(::tcgetattr(slave_, &raw), 0);
    EXPECT_EQ(raw.c_lflag & (ECHO | ICANON | IEXTEN), 0U);
    EXPECT_EQ(raw.c_lflag & (ISIG | NOFLSH), static_cast<tcflag_t>(ISIG | NOFLSH));
    EXPECT_EQ(raw.c_iflag & (ICRNL | IXON | ISTRIP | INPCK), 0U);
    EXPECT_EQ(raw.c_iflag & BRKINT, found_.c_iflag & BRKINT);
    EXPECT_EQ(raw.c_oflag, found_.c_oflag);
    EXPECT_EQ(raw.c_cc[VMIN], 1);
    EXPECT_EQ(raw.c_cc[VTIME], 0);
  }
  termios after{};
  ASSERT_EQ(::tcgetattr(slave_, &after), 0);
  EXPECT_TRUE(sameMode(after, found_));
  EXPECT_EQ(shown(), "\x1b[?2004h\x1b[?2004l");
  // The exit-time restore has nothing left to do.
  restoreSavedTerminalMode();
}

TEST_F(PtyKeys, KeysArriveDecodedAndIsigIsOffOnlyInTheWait) {
  TerminalKeys keys(slave_, nullptr, signals_, watch_, {});
  type("1\x1b[D2");
  EXPECT_EQ(keys.nextKey(), Key::character('1'));
  EXPECT_EQ(keys.nextKey(), Key::named(KeyName::left));
  EXPECT_TRUE(keys.keyWaiting());
  EXPECT_EQ(keys.nextKey(), Key::character('2'));
  EXPECT_FALSE(keys.keyWaiting());
  // Ctrl+C typed while the key source waits is the byte 03, not SIGINT. The
  // user types once the wait has switched ISIG off: typed earlier, the line
  // discipline would take the byte for an interrupt and the wait never end.
  std::thread user([this] {
    termios mode{};
    for (int tries = 0; tries < 2000; ++tries) {
      if (::tcgetattr(slave_, &mode) == 0 && (mode.c_lflag & ISIG) == 0) break;
      ::usleep(1'000);
    }
    type("\x03");
  });
  EXPECT_EQ(keys.nextKey(), Key::character(0x03));
  user.join();
  termios mode{};
  ASSERT_EQ(::tcgetattr(slave_, &mode), 0);
  EXPECT_NE(mode.c_lflag & ISIG, 0U);
}

TEST_F(PtyKeys, ALoneEscapeIsEscAfterTheTimeout) {
  TerminalKeys keys(slave_, nullptr, signals_, watch_, {});
  type("\x1b");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(keys.nextKey(), Key::character(0x1b));
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(kEscapeTimeoutMs));
  EXPECT_LT(waited, std::chrono::milliseconds(20 * kEscapeTimeoutMs));
}

TEST_F(PtyKeys, PauseKeyHoldsAndTheResumingKeyIsDropped) {
  TerminalKeys keys(slave_, nullptr, signals_, watch_, {});
  // 1, the pause, x (ends it, dropped), 2.
  type("1\x13x2");
  EXPECT_EQ(keys.nextKey(), Key::character('1'));
  EXPECT_EQ(keys.nextKey(), Key::character('2'));
  EXPECT_FALSE(watch_.paused());
}

TEST_F(PtyKeys, PrinterKeySwitchesTheEchoAndArrivesAsCtrlPrtSc) {
  TerminalKeys keys(slave_, nullptr, signals_, watch_, {});
  type("\x10");
  EXPECT_EQ(keys.nextKey(), Key::named(KeyName::ctrlPrintScreen));
  EXPECT_TRUE(console_.writer.state().printerEcho);
}

TEST_F(PtyKeys, PastedControlBytesAreTypedNotWatched) {
  TerminalKeys keys(slave_, nullptr, signals_, watch_, {});
  type("\x1b[200~\x13\x10\x1b[201~\x10");
  EXPECT_EQ(keys.nextKey(), Key::character(0x13));
  EXPECT_EQ(keys.nextKey(), Key::character(0x10));
  EXPECT_EQ(keys.nextKey(), Key::named(KeyName::ctrlPrintScreen));
  // Switched once: by the typed Ctrl+P, not by the pasted one.
  EXPECT_TRUE(console_.writer.state().printerEcho);
}

TEST_F(PtyKeys, InterruptWhileWaitingForAnAnswerBreaksAtOnce) {
  TerminalKeys keys(slave_, nullptr, signals_, watch_, {});
  type("12");
  EXPECT_EQ(keys.nextKey(), Key::character('1'));
  ::raise(SIGINT);
  EXPECT_THROW(keys.nextKey(), RunStopped);
  EXPECT_EQ(console_.out.bytes(), "*Break*");
  EXPECT_FALSE(keys.keyWaiting());  // the typeahead was discarded
}

TEST_F(PtyKeys, TheKeyRequestIgnoresInterruptsAndEndsWithAKey) {
  TerminalKeys keys(slave_, nullptr, signals_, watch_, {});
  ::raise(SIGINT);
  type("\x1b[A");
  keys.waitForKey();
  EXPECT_EQ(console_.out.bytes(), "");
  EXPECT_FALSE(keys.keyWaiting());
}

TEST_F(PtyKeys, DiscardDropsWhatTheTerminalHolds) {
  TerminalKeys keys(slave_, nullptr, signals_, watch_, {});
  type("abc");
  EXPECT_TRUE(keys.keyWaiting());
  type("def");
  pollfd arrived{slave_, POLLIN, 0};
  ASSERT_EQ(::poll(&arrived, 1, 1000), 1);
  keys.discardTypeahead();
  EXPECT_FALSE(keys.keyWaiting());
}

}  // namespace
}  // namespace zepra

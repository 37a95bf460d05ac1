// The terminal's keys on a pty of the test's own.
#include "os/posix/terminal_keys.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>

#include "console/keyboard_watch.h"
#include "os/posix/signals.h"
#include "os/posix/terminal_restore.h"
#include "tests/support/stream_console.h"

namespace zepra {
namespace {

using Console = testing::StreamConsole;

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
  KeyboardWatch watch_{signals_.flag(), console_.writer, console_.target};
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
    // No key becomes a signal, from the first change of the mode on.
    EXPECT_EQ(raw.c_lflag & (ECHO | ICANON | IEXTEN | ISIG), 0U);
    EXPECT_NE(raw.c_lflag & NOFLSH, 0U);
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
  restoreTerminalMode();
}

TEST_F(PtyKeys, KeysArriveDecodedAndIsigStaysOff) {
  TerminalKeys keys(slave_, nullptr, signals_, watch_, {});
  type("1\x1b[D2");
  EXPECT_EQ(keys.nextKey(), Key::character('1'));
  EXPECT_EQ(keys.nextKey(), Key::named(KeyName::left));
  EXPECT_TRUE(keys.keyWaiting());
  EXPECT_EQ(keys.nextKey(), Key::character('2'));
  EXPECT_FALSE(keys.keyWaiting());
  // Ctrl+C, Ctrl+Z and Ctrl+backslash typed while an answer is awaited are
  // the editor's bytes, never signals.
  type("\x03\x1a\x1c");
  EXPECT_EQ(keys.nextKey(), Key::character(0x03));
  EXPECT_EQ(keys.nextKey(), Key::character(0x1a));
  EXPECT_EQ(keys.nextKey(), Key::character(0x1c));
  termios mode{};
  ASSERT_EQ(::tcgetattr(slave_, &mode), 0);
  EXPECT_EQ(mode.c_lflag & ISIG, 0U);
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

TEST_F(PtyKeys, InterruptDuringAPauseOnlyEndsIt) {
  TerminalKeys keys(slave_, nullptr, signals_, watch_, {});
  // The pause holds before the 1 is taken; the interrupt ends it.
  type("1\x13");
  // Joined also when a break throws out of the wait.
  std::jthread user([this] {
    ::usleep(50'000);
    ::kill(::getpid(), SIGINT);
    ::usleep(100'000);
    type("2");
  });
  EXPECT_EQ(keys.nextKey(), Key::character('1'));
  EXPECT_EQ(keys.nextKey(), Key::character('2'));
  EXPECT_EQ(console_.out.bytes(), "");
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

// The signal feed with the real handlers: a redirected input's watch.
#include "os/posix/signal_feed.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <csignal>

#include "console/keyboard.h"
#include "tests/support/stream_console.h"

namespace zepra {
namespace {

using Console = testing::StreamConsole;

// SIGINT through the real handlers: the handler only raises the flag, and
// the break comes with the next check.
TEST(SignalWatchTest, InterruptIsABreakAtTheNextCheck) {
  SignalWatch signals;
  Console console;
  KeyboardWatch watch(signals.flag(), console.writer, console.target);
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

}  // namespace
}  // namespace zepra

#include "os/posix/signals.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace zepra {
namespace {

TEST(SignalWatchTest, BrokenPipeIsIgnored) {
  SignalWatch signals;
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ::close(fds[0]);
  EXPECT_EQ(::write(fds[1], "x", 1), -1);
  EXPECT_EQ(errno, EPIPE);
  ::close(fds[1]);
}

void (*handlerOf(int signal))(int) {
  struct sigaction now {};
  ::sigaction(signal, nullptr, &now);
  return now.sa_handler;
}

// What the shell ignored before the start (nohup's SIGHUP, a background
// job's SIGINT and SIGQUIT) stays ignored; what it left to the default
// gets the program's handler.
TEST(SignalWatchTest, SignalsIgnoredAtStartStayIgnored) {
  for (const int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGTSTP}) {
    for (const bool ignoredAtStart : {true, false}) {
      struct sigaction before {};
      struct sigaction previous {};
      before.sa_handler = ignoredAtStart ? SIG_IGN : SIG_DFL;
      ::sigaction(signal, &before, &previous);
      {
        SignalWatch signals;
        if (ignoredAtStart) {
          EXPECT_EQ(handlerOf(signal), SIG_IGN) << strsignal(signal);
        } else {
          EXPECT_NE(handlerOf(signal), SIG_IGN) << strsignal(signal);
          EXPECT_NE(handlerOf(signal), SIG_DFL) << strsignal(signal);
        }
      }
      EXPECT_EQ(handlerOf(signal), before.sa_handler) << "put back: " << strsignal(signal);
      ::sigaction(signal, &previous, nullptr);
    }
  }
}

}  // namespace
}  // namespace zepra

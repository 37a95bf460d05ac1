// The one restore record on a pty of the test's own: what each ending sends
// and which mode it leaves.
#include "os/posix/terminal_restore.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fstream>
#include <future>
#include <string>
#include <string_view>
#include <thread>

#include "os/posix/descriptor.h"
#include "os/posix/terminal.h"
#include "tests/support/pty.h"

namespace zepra {
namespace {

using testing::Pty;

constexpr std::string_view kScreenReset = "\x1b" "7\x1b[r\x1b" "8\x1b[0m\x1b[?7h\x1b[0 q\x1b[?25h\r\n\x1b[J";
constexpr std::string_view kPasteOff = "\x1b[?2004l";

const TerminalSetup kSetup{CodePage::cp437, "UTF-8", false};
// The window-change count of a terminal that is never resized.
const volatile std::sig_atomic_t kNoResizes = 0;

tcflag_t localFlags(int fd) {
  termios mode{};
  ::tcgetattr(fd, &mode);
  return mode.c_lflag;
}

// The keyboard's part: the found mode is armed, then raw mode is set.
termios armFoundModeAndChangeIt(int fd) {
  termios found{};
  ::tcgetattr(fd, &found);
  keepFoundMode(fd, found);
  armModeRestore(true);
  termios changed = found;
  changed.c_lflag ^= ECHO | ICANON;
  ::tcsetattr(fd, TCSANOW, &changed);
  return found;
}

TEST(TerminalRestore, TheKeyboardsEndPutsBackTheModeAndPasteOnce) {
  Pty pty(80, 25);
  const termios found = armFoundModeAndChangeIt(pty.slave());
  EXPECT_NE(localFlags(pty.slave()), found.c_lflag);
  restoreTerminalMode();
  EXPECT_EQ(pty.drain(), kPasteOff);
  EXPECT_EQ(localFlags(pty.slave()), found.c_lflag);
  restoreTerminalMode();
  restoreTerminal(RestoreCause::normal);  // what exit() runs
  EXPECT_EQ(pty.drain(), "");
}

void onSignal(int) { restoreTerminal(RestoreCause::signal); }

TEST(TerminalRestore, ASignalPutsBackTheScreenThenPasteAndModeOnce) {
  Pty pty(80, 25);
  struct sigaction action {};
  struct sigaction previous {};
  action.sa_handler = onSignal;
  ::sigaction(SIGUSR1, &action, &previous);
  {
    Terminal terminal(pty.slave(), false, kSetup, kNoResizes);
    ::raise(SIGUSR1);  // nothing drawn, nothing changed: nothing to restore
    EXPECT_EQ(pty.drain(), "");

    terminal.clearRows(1, 25);
    terminal.flush();
    const termios found = armFoundModeAndChangeIt(pty.slave());
    pty.drain();
    ::raise(SIGUSR1);
    EXPECT_EQ(pty.drain(), std::string(kScreenReset) + std::string(kPasteOff));
    EXPECT_EQ(localFlags(pty.slave()), found.c_lflag);
    ::raise(SIGUSR1);  // once only
    EXPECT_EQ(pty.drain(), "");

    // Continued: the display sets the screen up again and is armed anew.
    terminal.redraw();
    terminal.flush();
    pty.drain();
    ::raise(SIGUSR1);
    EXPECT_EQ(pty.drain(), kScreenReset);

    // After the display's own end a signal sends nothing more.
    terminal.redraw();
    terminal.restore();
    pty.drain();
    ::raise(SIGUSR1);
    EXPECT_EQ(pty.drain(), "");
  }
  ::sigaction(SIGUSR1, &previous, nullptr);
}

// A hang-up sends the same restore, but a terminal whose output is full
// (nobody reads it) must not hold the program: the restore gives up on the
// bytes and still puts the mode back.
TEST(TerminalRestore, AHangupSendsTheSameRestoreAndNeverBlocks) {
  Pty pty(80, 25);
  Terminal terminal(pty.slave(), false, kSetup, kNoResizes);
  terminal.clearRows(1, 25);
  terminal.flush();
  termios found = armFoundModeAndChangeIt(pty.slave());
  pty.drain();
  restoreTerminal(RestoreCause::hangup);
  EXPECT_EQ(pty.drain(), std::string(kScreenReset) + std::string(kPasteOff));
  EXPECT_EQ(localFlags(pty.slave()), found.c_lflag);

  terminal.redraw();
  terminal.flush();
  found = armFoundModeAndChangeIt(pty.slave());
  const int filler = ::open(::ptsname(pty.master()), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(filler, 0);
  // The pty passes bytes on to the master's side a moment later: full is
  // when a write still finds no room after a pause.
  const std::string block(4096, 'x');
  bool tookMore = true;
  while (tookMore) {
    tookMore = false;
    while (::write(filler, block.data(), block.size()) > 0) tookMore = true;
    while (::write(filler, block.data(), 1) > 0) tookMore = true;
    ::usleep(50'000);
  }
  ::close(filler);
  auto restored = std::async(std::launch::async, [] { restoreTerminal(RestoreCause::hangup); });
  const bool returned = restored.wait_for(std::chrono::seconds(3)) == std::future_status::ready;
  EXPECT_TRUE(returned) << "the hang-up's restore blocked on a full terminal";
  EXPECT_EQ(localFlags(pty.slave()), found.c_lflag);
  while (!pty.drain().empty()) {
  }
  restored.wait();
  terminal.restore();
}

// The output part: an ending writes the committed bytes once; while the
// owner's own write is under way it writes nothing and leaves the signal.
TEST(TerminalRestore, AnEndingWritesTheHeldOutputOnceButNotDuringAFlush) {
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_NONBLOCK), 0);
  const std::string_view buffer = "held back, and more";
  HeldOutput held;
  held.fd = ends[1];
  held.bytes = buffer.data();
  held.length = 9;
  armOutputRestore(held);
  char read[32] = {};

  held.flushing = 1;
  EXPECT_FALSE(writeHeldOutput(SIGTERM));
  EXPECT_EQ(held.deferredSignal, SIGTERM);
  EXPECT_EQ(::read(ends[0], read, sizeof read), -1);

  held.flushing = 0;
  EXPECT_TRUE(writeHeldOutput(SIGTERM));
  EXPECT_TRUE(writeHeldOutput(SIGTERM));
  ASSERT_EQ(::read(ends[0], read, sizeof read), 9);
  EXPECT_EQ(std::string_view(read, 9), "held back");

  disarmOutputRestore(held);
  held.length = 4;
  EXPECT_TRUE(writeHeldOutput(SIGTERM));
  EXPECT_EQ(::read(ends[0], read, sizeof read), -1);
  ::close(ends[0]);
  ::close(ends[1]);
}

TEST(Descriptor, WriteAllReportsTheFailureAndKeepsErrno) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  EXPECT_EQ(writeAll(ends[1], "abc"), 0);
  char read[4] = {};
  EXPECT_EQ(::read(ends[0], read, sizeof read), 3);
  EXPECT_EQ(std::string_view(read, 3), "abc");
  ::close(ends[0]);
  struct sigaction ignore {};
  struct sigaction previous {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &previous);
  errno = 0;
  EXPECT_EQ(writeAll(ends[1], "abc"), EPIPE);
  EXPECT_EQ(errno, 0);
  ::sigaction(SIGPIPE, &previous, nullptr);
  ::close(ends[1]);
}

volatile std::sig_atomic_t gInterrupts = 0;
void countInterrupt(int) { gInterrupts = gInterrupts + 1; }

// Whether the thread `tid` of this process sleeps (blocked in a call).
bool sleeping(pid_t tid) {
  std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const std::size_t end = line.rfind(')');
  return end != std::string::npos && line.compare(end + 1, 3, " S ") == 0;
}

// The program's handlers are installed without SA_RESTART: a write that
// waits for room in a full pipe and is interrupted before it wrote a byte
// fails with EINTR, and writeAll must simply write on.
TEST(Descriptor, WriteAllWritesOnWhenASignalInterruptsAWaitForRoom) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  // The pipe full, so that the next write waits before it writes anything.
  const int flags = ::fcntl(ends[1], F_GETFL);
  ::fcntl(ends[1], F_SETFL, flags | O_NONBLOCK);
  std::size_t filled = 0;
  const std::string block(4096, '-');
  for (ssize_t n; (n = ::write(ends[1], block.data(), block.size())) > 0;) filled += static_cast<std::size_t>(n);
  ::fcntl(ends[1], F_SETFL, flags);

  struct sigaction action {};
  struct sigaction previous {};
  action.sa_handler = countInterrupt;
  ::sigaction(SIGUSR1, &action, &previous);
  gInterrupts = 0;

  std::string bytes(100'000, ' ');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('a' + i % 26);
  std::atomic<pid_t> writerTid{0};
  std::atomic<bool> written{false};
  int result = -1;
  std::thread writer([&] {
    writerTid = static_cast<pid_t>(::syscall(SYS_gettid));
    result = writeAll(ends[1], bytes);
    written = true;
  });
  // Two interrupts, each while the writer waits for room.
  for (int sent = 0; sent < 2 && !written;) {
    if (writerTid != 0 && sleeping(writerTid)) {
      ::pthread_kill(writer.native_handle(), SIGUSR1);
      ++sent;
      while (!written && gInterrupts < sent) ::usleep(1000);
    }
    ::usleep(5000);
  }
  std::string arrived;
  for (;;) {
    pollfd in{ends[0], POLLIN, 0};
    if (::poll(&in, 1, written ? 0 : 1000) <= 0) {
      if (written) break;
      continue;
    }
    char buffer[8192];
    const ssize_t n = ::read(ends[0], buffer, sizeof buffer);
    if (n <= 0) break;
    arrived.append(buffer, static_cast<std::size_t>(n));
  }
  writer.join();
  ::sigaction(SIGUSR1, &previous, nullptr);
  ::close(ends[0]);
  ::close(ends[1]);
  EXPECT_EQ(gInterrupts, 2);
  EXPECT_EQ(result, 0);
  ASSERT_EQ(arrived.size(), filled + bytes.size());
  EXPECT_EQ(arrived.substr(filled), bytes);
}

}  // namespace
}  // namespace zepra

#include "os/posix/signals.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "os/posix/descriptor.h"
#include "os/posix/terminal_restore.h"

// A sanitizer reports the program's own faults from handlers of its own.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZEPRA_SANITIZED_FAULTS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
#define ZEPRA_SANITIZED_FAULTS 1
#endif
#endif

namespace zepra {
namespace {

// Everything a handler touches. The counters have one writer each (their
// handler, which the kernel does not re-enter); the flow only reads them.
struct SignalState {
  volatile std::sig_atomic_t flag = 0;
  volatile std::sig_atomic_t interrupts = 0;
  volatile std::sig_atomic_t continues = 0;        // also the stops that did not happen
  volatile std::sig_atomic_t continueSignals = 0;  // SIGCONT alone
  volatile std::sig_atomic_t resizes = 0;
  volatile std::sig_atomic_t inputs = 0;
  std::sig_atomic_t interruptsSeen = 0;  // the flow's own
  std::sig_atomic_t continuesSeen = 0;
  std::sig_atomic_t resizesSeen = 0;
  std::sig_atomic_t inputsSeen = 0;
  volatile int inputFd = -1;
  int wakeRead = -1;
  int wakeWrite = -1;
};
SignalState gSignals;

struct sigaction gStopAction;  // the same for each stop signal
bool gInstalled = false;

// A full pipe already holds a wake-up.
void wake() { writeAll(gSignals.wakeWrite, std::string_view("", 1), 0); }

// Ends or stops the process by the signal's default action, which the
// handler's own mask would otherwise hold back.
void raiseByDefault(int signal) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  ::sigaction(signal, &action, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(signal);
}

void count(volatile std::sig_atomic_t& counter) {
  const int savedErrno = errno;
  counter = counter + 1;
  gSignals.flag = 1;
  wake();
  errno = savedErrno;
}

void onInterrupt(int) { count(gSignals.interrupts); }
void onContinue(int) {
  gSignals.continueSignals = gSignals.continueSignals + 1;
  count(gSignals.continues);
}
void onResize(int) { count(gSignals.resizes); }

// SIGIO also comes when output space frees up after a full buffer; only
// bytes to read count.
void onInput(int) {
  const int savedErrno = errno;
  const int fd = gSignals.inputFd;
  if (fd >= 0) {
    pollfd input{fd, POLLIN, 0};
    if (::poll(&input, 1, 0) > 0 && (input.revents & POLLIN) != 0) {
      gSignals.inputs = gSignals.inputs + 1;
      gSignals.flag = 1;
    }
  }
  errno = savedErrno;
}

void onEnd(int signal) {
  if (!writeHeldOutput(signal)) return;  // raised again once the output is out
  restoreTerminal(signal == SIGHUP ? RestoreCause::hangup : RestoreCause::signal);
  raiseByDefault(signal);
}

// SIGTSTP, SIGTTIN and SIGTTOU.
void onStop(int signal) {
  const int savedErrno = errno;
  const std::sig_atomic_t continues = gSignals.continues;
  restoreTerminal(RestoreCause::stop);
  raiseByDefault(signal);
  ::sigaction(signal, &gStopAction, nullptr);
  // Continued: SIGCONT has been counted by its own handler, and the keys
  // typed before the stop go as the flush took those typed after. A stop
  // that did not happen (the kernel drops it in an orphaned process group)
  // counts as a continue all the same: the terminal is taken again and the
  // screen drawn again at once, and the keys kept are read first.
  if (gSignals.continues == continues) {
    count(gSignals.continues);
  } else {
    forgetKeptInput();
  }
  errno = savedErrno;
}

struct Watched {
  int signal;
  void (*handler)(int);  // null: ignored
  // Left ignored when it was ignored at start, as the shell asks of the
  // commands it runs under nohup (SIGHUP) or in a background job without
  // job control (SIGINT, SIGQUIT).
  bool keepsIgnored;
};
constexpr Watched kWatched[] = {
    {SIGINT, onInterrupt, true},
    {SIGCONT, onContinue, false},
    {SIGTSTP, onStop, true},
    {SIGTTIN, onStop, true},
    {SIGTTOU, onStop, true},
    {SIGIO, onInput, false},
    {SIGTERM, onEnd, true},
    {SIGQUIT, onEnd, true},
    {SIGHUP, onEnd, true},
    {SIGPIPE, nullptr, false},
    {SIGWINCH, onResize, false},
    // A file grown past its size limit: the write fails (EFBIG) and is
    // handled as on a full disc.
    {SIGXFSZ, nullptr, false},
};

// Whether the default action of `signal` ends the process, for the ones
// the table above leaves: every signal but those that stop the process
// (SIGTSTP, SIGTTIN, SIGTTOU, SIGSTOP), continue it (SIGCONT) or are
// ignored by default (SIGCHLD, SIGURG, SIGWINCH); so SIGUSR1, SIGALRM,
// SIGTRAP, SIGABRT, SIGSYS, SIGXCPU, SIGPWR, the real-time signals and the
// rest. SIGKILL cannot be caught. The faults of the program itself
// (SIGSEGV and its kind) are left to a sanitizer when one watches them.
bool endsByDefault(int signal) {
  switch (signal) {
    case SIGKILL:
    case SIGSTOP:
    case SIGTSTP:
    case SIGTTIN:
    case SIGTTOU:
    case SIGCONT:
    case SIGCHLD:
    case SIGURG:
    case SIGWINCH: return false;
#ifdef ZEPRA_SANITIZED_FAULTS
    case SIGSEGV:
    case SIGBUS:
    case SIGILL:
    case SIGFPE: return false;
#endif
    default: return true;
  }
}

bool inTable(int signal) {
  for (const Watched& watched : kWatched) {
    if (watched.signal == signal) return true;
  }
  return false;
}

struct sigaction gPrevious[NSIG];
bool gChanged[NSIG];

bool ignored(const struct sigaction& action) {
  return (action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == SIG_IGN;
}

void install(const Watched& watched) {
  const int signal = watched.signal;
  struct sigaction* const previous = &gPrevious[signal];
  if (::sigaction(signal, nullptr, previous) != 0) return;
  if (watched.keepsIgnored && ignored(*previous)) return;
  void (*const handler)(int) = watched.handler;
  struct sigaction action {};
  if (handler != nullptr) {
    action.sa_handler = handler;
  } else {
    action.sa_handler = SIG_IGN;
  }
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a wait in poll() returns with EINTR
  if (handler == onStop) gStopAction = action;
  gChanged[signal] = ::sigaction(signal, &action, nullptr) == 0;
}

}  // namespace

SignalWatch::SignalWatch() {
  if (gInstalled) std::abort();
  gInstalled = true;
  int fds[2];
  if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) == 0) {
    gSignals.wakeRead = fds[0];
    gSignals.wakeWrite = fds[1];
  }
  gSignals.flag = 0;
  for (const Watched& watched : kWatched) install(watched);
  // Those the C library keeps for itself (below SIGRTMIN) its sigaction()
  // refuses.
  for (int signal = 1; signal < NSIG; ++signal) {
    if (!inTable(signal) && endsByDefault(signal)) install({signal, onEnd, true});
  }
}

SignalWatch::~SignalWatch() {
  for (int signal = 1; signal < NSIG; ++signal) {
    if (gChanged[signal]) ::sigaction(signal, &gPrevious[signal], nullptr);
    gChanged[signal] = false;
  }
  ::close(gSignals.wakeRead);
  ::close(gSignals.wakeWrite);
  gSignals.wakeRead = -1;
  gSignals.wakeWrite = -1;
  gInstalled = false;
}

volatile std::sig_atomic_t& SignalWatch::flag() { return gSignals.flag; }

int SignalWatch::wakeFd() const { return gSignals.wakeRead; }

void SignalWatch::drainWake() {
  char bytes[64];
  while (::read(gSignals.wakeRead, bytes, sizeof bytes) > 0) {
  }
}

unsigned SignalWatch::takeInterrupts() {
  const std::sig_atomic_t now = gSignals.interrupts;
  const auto count = static_cast<unsigned>(now) - static_cast<unsigned>(gSignals.interruptsSeen);
  gSignals.interruptsSeen = now;
  return count;
}

namespace {
bool takeChange(const volatile std::sig_atomic_t& counter, std::sig_atomic_t& seen) {
  const std::sig_atomic_t now = counter;
  const bool changed = now != seen;
  seen = now;
  return changed;
}
}  // namespace

bool SignalWatch::takeContinued() { return takeChange(gSignals.continues, gSignals.continuesSeen); }

bool SignalWatch::takeResized() { return takeChange(gSignals.resizes, gSignals.resizesSeen); }

bool SignalWatch::takeInput() { return takeChange(gSignals.inputs, gSignals.inputsSeen); }

void SignalWatch::watchInput(int fd) { gSignals.inputFd = fd; }

void SignalWatch::waitForForeground(int fd) {
  while (!inForeground(fd)) {
    const std::sig_atomic_t continued = gSignals.continueSignals;
    ::kill(0, SIGTTIN);
    // No SIGCONT: the stop did not happen (an orphaned group, or SIGTTIN
    // ignored), and never will.
    if (gSignals.continueSignals == continued) break;
  }
  takeContinued();
}

const volatile std::sig_atomic_t& windowChangeCount() { return gSignals.resizes; }

void holdBreaksToExit() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  ::sigprocmask(SIG_BLOCK, &set, nullptr);
}

}  // namespace zepra

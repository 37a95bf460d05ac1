#include "os/posix/terminal_restore.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "os/posix/descriptor.h"

namespace zepra {
namespace {

constexpr std::string_view kPasteModeOff = "\x1b[?2004l";
// How long a hang-up's write waits for room on a full terminal.
constexpr int kHangupWaitMs = 100;

// Everything the restore needs, prepared outside the handlers. A part is
// filled while it is disarmed, then armed.
struct RestoreRecord {
  volatile std::sig_atomic_t screenArmed = 0;
  int screenFd = -1;
  char screen[kScreenRestoreMax] = {};
  std::size_t screenLength = 0;

  volatile std::sig_atomic_t modeArmed = 0;
  int modeFd = -1;
  termios mode{};
  bool pasteModeOn = false;

  // Our own non-blocking descriptor of the last armed part's terminal, for
  // a hang-up; -1 when none could be opened.
  int quietFd = -1;

  HeldOutput* volatile output = nullptr;

  unsigned char kept[kKeptInputMax] = {};
  volatile std::sig_atomic_t keptLength = 0;
};
RestoreRecord gRecord;

// Keeps gRecord.quietFd a descriptor of the terminal `fd`.
void prepareQuietFd(int fd) {
  if (gRecord.quietFd >= 0 && sameTerminal(gRecord.quietFd, fd)) return;
  if (gRecord.quietFd >= 0) ::close(gRecord.quietFd);
  gRecord.quietFd = openOwnTerminal(fd, O_WRONLY | O_NONBLOCK);
}

void closeQuietFdWhenIdle() {
  // The descriptor serves both parts, so it stays open while either is still armed.
  if (gRecord.screenArmed != 0 || gRecord.modeArmed != 0 || gRecord.quietFd < 0) return;
  ::close(gRecord.quietFd);
  gRecord.quietFd = -1;
}

void send(int fd, std::string_view bytes, RestoreCause cause) {
  if (cause != RestoreCause::hangup) {
    writeAll(fd, bytes);
  } else if (gRecord.quietFd >= 0 && sameTerminal(gRecord.quietFd, fd)) {
    // With no matching quiet descriptor the bytes are dropped, since a blocking write could hang
    // on a dead line.
    writeAll(gRecord.quietFd, bytes, kHangupWaitMs);
  }
}

// Reads what the terminal holds unread into the kept input, without ever
// blocking (poll() before every read).
void keepUnreadInput() {
  const int fd = gRecord.modeFd;
  auto length = static_cast<std::size_t>(gRecord.keptLength);
  while (length < kKeptInputMax) {
    pollfd input{fd, POLLIN, 0};
    if (::poll(&input, 1, 0) <= 0 || (input.revents & POLLIN) == 0) break;
    const ssize_t n = ::read(fd, gRecord.kept + length, kKeptInputMax - length);
    if (n <= 0) break;
    length += static_cast<std::size_t>(n);
  }
  gRecord.keptLength = static_cast<std::sig_atomic_t>(length);
}

void restoreMode(RestoreCause cause) {
  if (gRecord.modeArmed == 0) return;
  gRecord.modeArmed = 0;
  if (!inForeground(gRecord.modeFd)) {
    // Not ours now; a handler leaves the record for a continue in the
    // foreground, which arms it again anyway.
    if (cause == RestoreCause::normal) return;
    gRecord.modeArmed = 1;
    return;
  }
  if (cause == RestoreCause::stop) keepUnreadInput();
  if (gRecord.pasteModeOn) send(gRecord.modeFd, kPasteModeOff, cause);
  ::tcsetattr(gRecord.modeFd, cause == RestoreCause::hangup ? TCSANOW : TCSAFLUSH, &gRecord.mode);
}

// Holds every signal that can be held for its lifetime, so that a signal
// that ends or stops the process never finds the terminal half put back
// and the record already disarmed: it comes once the restore is done, and
// finds nothing left to put back. Async-signal-safe.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t all;
    sigfillset(&all);
    ::sigprocmask(SIG_BLOCK, &all, &previous_);
  }
  ~SignalsHeld() { ::sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

void restoreAtExit() { restoreTerminal(RestoreCause::normal); }

void registerAtExit() {
  // The mode is armed again after each continue, but the exit hook must be registered only once.
  static bool registered = false;
  if (registered) return;
  registered = true;
  std::atexit(restoreAtExit);
}

}  // namespace

void armScreenRestore(int fd, std::string_view bytes) {
  // A signal during the copy must not send a half-filled buffer. A string of 80 bytes would be cut
  // to its first 64.
  gRecord.screenArmed = 0;
  const std::size_t length = std::min(bytes.size(), kScreenRestoreMax);
  std::memcpy(gRecord.screen, bytes.data(), length);
  gRecord.screenLength = length;
  gRecord.screenFd = fd;
  prepareQuietFd(fd);
  gRecord.screenArmed = 1;
}

void disarmScreenRestore(int fd) {
  if (gRecord.screenFd != fd) return;
  gRecord.screenArmed = 0;
  closeQuietFdWhenIdle();
}

void keepFoundMode(int fd, const termios& found) {
  gRecord.modeArmed = 0;
  gRecord.modeFd = fd;
  gRecord.mode = found;
}

void armModeRestore(bool pasteModeOn) {
  if (gRecord.modeFd < 0) return;
  gRecord.modeArmed = 0;
  gRecord.pasteModeOn = pasteModeOn;
  prepareQuietFd(gRecord.modeFd);
  gRecord.modeArmed = 1;
  registerAtExit();
}

void disarmModeRestore() {
  gRecord.modeArmed = 0;
  closeQuietFdWhenIdle();
}

void armOutputRestore(HeldOutput& output) { gRecord.output = &output; }

void disarmOutputRestore(const HeldOutput& output) {
  if (gRecord.output == &output) gRecord.output = nullptr;
}

bool writeHeldOutput(int signal) {
  HeldOutput* const output = gRecord.output;
  if (output == nullptr) return true;
  // The owner is in the middle of writing these same bytes; writing them here too would put them
  // out twice.
  if (output->flushing != 0) {
    output->deferredSignal = signal;
    return false;
  }
  const int savedErrno = errno;
  const std::string_view bytes(output->bytes, static_cast<std::size_t>(output->length));
  struct stat status {};
  if (signal == SIGHUP && ::fstat(output->fd, &status) == 0 && S_ISCHR(status.st_mode)) {
    send(output->fd, bytes, RestoreCause::hangup);
  } else {
    writeAll(output->fd, bytes);
  }
  // A second call then finds an empty buffer and repeats nothing.
  output->length = 0;
  errno = savedErrno;
  return true;
}

void restoreTerminal(RestoreCause cause) {
  const int savedErrno = errno;
  const SignalsHeld held;
  if (gRecord.screenArmed != 0 && (gRecord.modeArmed == 0 || inForeground(gRecord.modeFd))) {
    gRecord.screenArmed = 0;
    send(gRecord.screenFd, {gRecord.screen, gRecord.screenLength}, cause);
  }
  restoreMode(cause);
  if (cause == RestoreCause::normal) closeQuietFdWhenIdle();
  errno = savedErrno;
}

std::size_t takeKeptInput(unsigned char* into, std::size_t room) {
  const SignalsHeld held;
  const auto length = static_cast<std::size_t>(gRecord.keptLength);
  const std::size_t taken = std::min(length, room);
  std::memcpy(into, gRecord.kept, taken);
  std::memmove(gRecord.kept, gRecord.kept + taken, length - taken);
  gRecord.keptLength = static_cast<std::sig_atomic_t>(length - taken);
  return taken;
}

void forgetKeptInput() { gRecord.keptLength = 0; }

void restoreTerminalMode() {
  const int savedErrno = errno;
  const SignalsHeld held;
  restoreMode(RestoreCause::normal);
  closeQuietFdWhenIdle();
  errno = savedErrno;
}

}  // namespace zepra

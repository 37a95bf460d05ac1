#include "os/posix/terminal_keys.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <span>
#include <string_view>

#include "os/posix/descriptor.h"
#include "os/posix/terminal.h"
#include "os/posix/terminal_restore.h"

namespace zepra {

KeyDecoderSetup decoderSetupFor(int fd, CodePage page) {
  KeyDecoderSetup setup;
  setup.codePage = page;
  termios mode{};
  if (::tcgetattr(fd, &mode) == 0 && mode.c_cc[VERASE] != _POSIX_VDISABLE) {
    setup.eraseChar = mode.c_cc[VERASE];
  }
  // The keys are read in the locale's character set, as the display writes.
  setup.singleByte = makeSingleByteKeys(page, localeCharset());
  return setup;
}

namespace {

constexpr std::string_view kPasteModeOn = "\x1b[?2004h";

// `signalKeys`: ISIG stays on (outside key waits).
termios rawMode(const termios& found, bool signalKeys) {
  termios raw = found;
  raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
  raw.c_lflag |= NOFLSH;
  if (signalKeys) raw.c_lflag |= ISIG;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

// A descriptor of the terminal of our own, opened by its name, so that
// O_ASYNC and O_NONBLOCK touch no description that the shell shares.
int openAsyncDescriptor(int fd, SignalWatch& signals) {
  const int own = openOwnTerminal(fd, O_RDWR | O_NONBLOCK);
  if (own < 0) return -1;
  if (::fcntl(own, F_SETOWN, ::getpid()) != 0) {
    ::close(own);
    return -1;
  }
  signals.watchInput(own);
  const int flags = ::fcntl(own, F_GETFL);
  if (flags < 0 || ::fcntl(own, F_SETFL, flags | O_ASYNC) != 0) {
    signals.watchInput(-1);
    ::close(own);
    return -1;
  }
  return own;
}

long long monotonicMilliseconds() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

// Raw mode is set (the found mode was armed for every ending before):
// bracketed paste goes on.
void enterPasteMode(int out) { writeAll(out, kPasteModeOn); }

}  // namespace

TerminalKeys::TerminalKeys(int fd, Terminal* display, SignalWatch& signals, KeyboardWatch& watch,
                           const KeyDecoderSetup& setup)
    : fd_(fd),
      asyncFd_(openAsyncDescriptor(fd, signals)),
      display_(display),
      signals_(signals),
      watch_(watch),
      pipeline_(setup) {
  // Without SIGIO nothing reads the keys between the waits: the terminal's
  // own signal keys serve there then.
  signalKeys_ = asyncFd_ < 0;
  pipeline_.setKeyWaitListener(this);
  if (termios found{}; ::tcgetattr(fd_, &found) == 0) {
    haveMode_ = true;
    raw_ = rawMode(found, signalKeys_);
    keepFoundMode(asyncFd_ >= 0 ? asyncFd_ : fd_, found);
    applyMode();
  }
  watch_.attach(*this, *this);
}

TerminalKeys::~TerminalKeys() {
  if (rawSet_) restoreTerminalMode();
  if (asyncFd_ >= 0) {
    ::fcntl(asyncFd_, F_SETFL, ::fcntl(asyncFd_, F_GETFL) & ~O_ASYNC);
    ::close(asyncFd_);
    signals_.watchInput(-1);
  }
}

// The signal keys are keys in a key wait; where the terminal's own serve
// outside the waits, ISIG goes off for it.
void TerminalKeys::keyWaitChanged(bool) {
  if (signalKeys_) applyMode();
}

termios TerminalKeys::currentMode() const {
  termios mode = raw_;
  if (pipeline_.inKeyWait()) mode.c_lflag &= ~static_cast<tcflag_t>(ISIG);
  return mode;
}

void TerminalKeys::applyMode() {
  if (!haveMode_ || !inForeground(fd_)) return;
  const termios mode = currentMode();
  if (!rawSet_) {
    // Armed first: a signal that ends the process at any moment from here
    // on finds the found mode to put back.
    armModeRestore(true);
    if (::tcsetattr(fd_, TCSADRAIN, &mode) != 0) {
      disarmModeRestore();
      return;
    }
    rawSet_ = true;
    enterPasteMode(asyncFd_ >= 0 ? asyncFd_ : fd_);
    return;
  }
  ::tcsetattr(fd_, TCSANOW, &mode);
}

void TerminalKeys::resumeTerminal() {
  // The keys a stop that did not happen kept, before any read.
  unsigned char kept[kKeptInputMax];
  if (const std::size_t n = takeKeptInput(kept, pipeline_.room()); n > 0) {
    pipeline_.feed(std::span(kept, n));
  }
  if (!inForeground(fd_)) return;  // continued in the background
  if (rawSet_) {
    const termios mode = currentMode();
    armModeRestore(true);
    ::tcsetattr(fd_, TCSANOW, &mode);
    enterPasteMode(asyncFd_ >= 0 ? asyncFd_ : fd_);
  } else {
    applyMode();
  }
  if (display_ != nullptr) {
    display_->redraw();
    display_->flush();
  }
}

void TerminalKeys::takeScreenSignals() {
  const bool resized = signals_.takeResized();
  if (signals_.takeContinued()) {
    resumeTerminal();
  } else if (resized && display_ != nullptr && inForeground(fd_)) {
    display_->redraw();
    display_->flush();
  }
}

TerminalKeys::Arrival TerminalKeys::waitInput(int timeoutMs) {
  // While the pipeline is full only a signal ends the wait.
  const int in = pipeline_.room() == 0 ? -1 : asyncFd_ >= 0 ? asyncFd_ : fd_;
  pollfd fds[2] = {{in, POLLIN, 0}, {signals_.wakeFd(), POLLIN, 0}};
  const int ready = ::poll(fds, 2, timeoutMs);
  if (ready < 0) return Arrival::signal;  // EINTR: a handler ran
  if (ready == 0) return Arrival::timeout;
  if (fds[1].revents != 0) signals_.drainWake();
  if (fds[0].revents != 0) {
    readBytes();
    return Arrival::bytes;
  }
  return Arrival::signal;
}

void TerminalKeys::readBytes() {
  const int in = asyncFd_ >= 0 ? asyncFd_ : fd_;
  unsigned char block[256];
  const std::size_t room = std::min(sizeof block, pipeline_.room());
  leftInTerminal_ = room == 0;
  if (room == 0) {
    readAll_ = false;
    return;
  }
  const ssize_t n = ::read(in, block, room);
  if (n > 0) {
    // Quiet: the last read took all there was, and nothing came since.
    // Bytes left in the terminal while the pipeline was full are no pause
    // of the terminal's.
    const long long now = monotonicMilliseconds();
    const bool afterQuiet = readAll_ && now - lastBytesMs_ >= KeyPipeline::kPasteQuietMilliseconds;
    lastBytesMs_ = now;
    readAll_ = static_cast<std::size_t>(n) < room;
    pipeline_.feed(std::span(block, static_cast<std::size_t>(n)), afterQuiet);
  } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
    ended_ = true;  // the terminal is gone
  }
}

void TerminalKeys::decodeBytes(bool settle) {
  for (;;) {
    pipeline_.decode(settle);
    while (const std::optional<WatchEvent> event = pipeline_.takeEvent()) watch_.record(*event);
    if (!pipeline_.takeSuspend()) return;
    suspend();
  }
}

void TerminalKeys::suspend() {
  // As the terminal's SUSP key would: the whole foreground group. The
  // handler of SIGTSTP puts the terminal back and stops; once continued
  // (or when the stop did not happen) the terminal is taken again here.
  ::kill(0, SIGTSTP);
  takeScreenSignals();
}

std::optional<Key> TerminalKeys::nextKey() {
  // From the first check on: what is read while an answer is awaited is
  // the editor's keys.
  const KeyPipeline::KeyWait waiting(pipeline_);
  for (;;) {
    watch_.breakCheck();
    if (const std::optional<Key> key = pipeline_.takeKey()) return key;
    if (pipeline_.bytesWaiting()) {
      decodeBytes(false);
      if (pipeline_.keysWaiting() || watch_.eventsWaiting() != 0) continue;
    }
    if (ended_) return std::nullopt;
    switch (waitInput(pipeline_.bytesWaiting() ? kEscapeTimeoutMs : -1)) {
      case Arrival::bytes: decodeBytes(false); break;
      case Arrival::timeout: decodeBytes(true); break;
      case Arrival::signal: break;
    }
  }
}

bool TerminalKeys::keyWaiting() {
  if (pipeline_.keysWaiting() || pipeline_.bytesWaiting()) return true;
  if (ended_) return false;
  const int in = asyncFd_ >= 0 ? asyncFd_ : fd_;
  pollfd input{in, POLLIN, 0};
  if (::poll(&input, 1, 0) > 0 && input.revents != 0) {
    // Asked between the keys of an answer: what is read here is the
    // editor's.
    const KeyPipeline::KeyWait waiting(pipeline_);
    readBytes();
    decodeBytes(false);
  }
  return pipeline_.keysWaiting() || pipeline_.bytesWaiting();
}

void TerminalKeys::discardTypeahead() {
  if (inForeground(fd_)) ::tcflush(fd_, TCIFLUSH);
  pipeline_.discard();
  leftInTerminal_ = false;
}

void TerminalKeys::waitForKey() {
  const KeyPipeline::KeyWait waiting(pipeline_);
  watch_.dropEvents();
  for (;;) {
    if (pipeline_.keysWaiting() || pipeline_.bytesWaiting()) {
      // The rest of a key's sequence is flushed when the mode is restored.
      pipeline_.discard();
      return;
    }
    if (ended_) return;
    const Arrival arrival = waitInput(-1);
    signals_.takeInterrupts();  // a break does nothing here
    takeScreenSignals();
    if (signals_.takeInput() && arrival != Arrival::bytes) readBytes();
  }
}

void TerminalKeys::gather(KeyboardWatch& watch) {
  for (unsigned n = signals_.takeInterrupts(); n > 0; --n) watch.record(WatchEvent::breakKey);
  takeScreenSignals();
  // A read skipped while the pipeline was full is made up here, once keys
  // have left it.
  if ((signals_.takeInput() || leftInTerminal_) && asyncFd_ >= 0) readBytes();
  // Behind a pause the bytes wait: the next key is the one that ends it.
  if (pipeline_.bytesWaiting() && watch.eventsWaiting() == 0) decodeBytes(false);
}

bool TerminalKeys::waitWhilePaused(KeyboardWatch& watch) {
  // SIGIO raises the watch's flag for the very bytes this wait reads, so
  // the wait looks at the signals' counters rather than at the flag.
  for (;;) {
    if (signals_.takeInput() && asyncFd_ >= 0) readBytes();
    // Keys decoded before the pause stay in the queue; the next key after
    // it is the one that ends the pause.
    if (pipeline_.takeResumingKey(false)) return true;
    if (pipeline_.takeSuspend()) {
      suspend();
      continue;
    }
    takeScreenSignals();
    if (const unsigned breaks = signals_.takeInterrupts(); breaks > 0) {
      for (unsigned n = breaks; n > 0; --n) watch.record(WatchEvent::breakKey);
      return false;
    }
    if (ended_) return false;
    if (waitInput(pipeline_.bytesWaiting() ? kEscapeTimeoutMs : -1) == Arrival::timeout) {
      if (pipeline_.takeResumingKey(true)) return true;
      if (pipeline_.takeSuspend()) suspend();
    }
  }
}

}  // namespace zepra

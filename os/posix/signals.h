#pragma once
// The process's signals. Handlers never touch the run: they count, raise the
// keyboard watch's flag and write one byte to a self-pipe, so that a wait in
// poll() wakes up. Only the handlers of the signals that end or stop the
// process act on the terminal, through async-signal-safe calls alone.
//
//   SIGINT            a break (Ctrl+C outside the editor, kill -INT, the
//                     Linux console's Break key through BRKINT)
//   SIGTERM, SIGQUIT  restore the terminal, then die by the default action
//   SIGHUP            the same without writing to the terminal, which is gone
//   SIGTSTP           restore the terminal, then stop by the default action
//   SIGCONT           counted; the next check sets raw mode and the screen
//                     mode up again (when the process is in the foreground)
//   SIGIO             counted when the watched terminal has bytes to read
//                     (a poll() with no timeout inside the handler)
//   SIGPIPE           ignored: a write to a closed pipe fails and is ignored
//   SIGTTOU, SIGTTIN  left to their default; the mode is changed only after
//                     tcgetpgrp() says the process is in the foreground
//
// "Restore the terminal" is the display's restoreTerminalFromSignal()
// (scroll region, colours, auto-wrap, cursor shape and visibility, its saved
// mode) followed by the mode that setSavedTerminalMode() recorded.

#include <termios.h>

#include <csignal>

namespace zepra {

class SignalWatch {
 public:
  // Installs the handlers (sigaction, no SA_RESTART) and the self-pipe. One
  // instance at a time; the destructor puts the previous handlers back.
  SignalWatch();
  ~SignalWatch();
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

  // Raised by SIGINT, SIGCONT and SIGIO; the keyboard watch's flag.
  volatile std::sig_atomic_t& flag();
  // The read end of the self-pipe: readable after any of the signals above.
  int wakeFd() const;
  // Empties the self-pipe (non-blocking reads).
  void drainWake();

  // SIGINTs since the last call.
  unsigned takeInterrupts();
  // Whether SIGCONT came since the last call.
  bool takeContinued();
  // Whether SIGIO found bytes to read since the last call.
  bool takeInput();
  // The descriptor whose input SIGIO reports (-1: none). Set it before
  // O_ASYNC goes on, clear it after the descriptor is closed.
  void watchInput(int fd);
};

// Whether the process group is the foreground one of the terminal `fd`, or
// `fd` is not the controlling terminal, so that tcsetattr() will not stop it
// with SIGTTOU.
bool inForeground(int fd);

// The mode to put back on `fd` when the process ends, stops or is killed
// (a copy kept for the handlers); null forgets it. `pasteModeOn`: bracketed
// paste is to be switched off too (CSI ?2004l, not after SIGHUP).
void setSavedTerminalMode(int fd, const termios* mode, bool pasteModeOn);
// Puts the saved mode back now when the process is in the foreground, and
// forgets it. Safe to call more than once; also registered with atexit().
void restoreSavedTerminalMode();

}  // namespace zepra

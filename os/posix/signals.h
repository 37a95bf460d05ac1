#pragma once
// The process's signals. Handlers never touch the run: they count, raise the
// keyboard watch's flag and write one byte to a self-pipe, so that a wait in
// poll() wakes up. Only the handlers of the signals that end or stop the
// process act on the terminal, through async-signal-safe calls alone.
//
//   SIGINT            a break (kill -INT, the Linux console's Break key
//                     through BRKINT; the terminal's own signal keys are
//                     off, its Ctrl+C is read as a key)
//   SIGTERM, SIGQUIT  write out the output held back (writeHeldOutput()),
//                     restore the terminal, then die by the default action;
//                     so do every other signal whose default ends the
//                     process (SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM,
//                     SIGPROF, SIGXCPU, SIGTRAP, SIGABRT, SIGSYS, SIGPWR,
//                     the real-time signals ..., and the program's own
//                     faults SIGSEGV, SIGBUS, SIGILL, SIGFPE unless a
//                     sanitizer takes them)
//   SIGHUP            the same, without ever blocking on a terminal that
//                     may be gone (RestoreCause::hangup)
//   SIGTSTP, SIGTTIN, restore the terminal, then stop by the default
//   SIGTTOU           action; a stop that does not happen (an orphaned
//                     process group) counts as a continue. The kernel
//                     sends SIGTTIN and SIGTTOU only to a background
//                     process (whose terminal is left alone); from kill
//                     they may come in the foreground too
//   SIGCONT           counted; the next check sets raw mode and the screen
//                     mode up again (when the process is in the foreground)
//   SIGWINCH          counted; the next check draws the screen again on
//                     the terminal's new size (in the foreground)
//   SIGIO             counted when the watched terminal has bytes to read
//                     (a poll() with no timeout inside the handler)
//   SIGPIPE           ignored: a write to a closed pipe fails and is ignored
//   SIGXFSZ           ignored: a write past the file size limit fails
//                     (EFBIG) and is handled as a full disc is
//
// The signals that end the process stay ignored when they were ignored at
// start (nohup, a background job of a shell without job control), as Unix
// commands leave them; so do the stop signals. The terminal's mode is
// changed only after tcgetpgrp() says the process is in the foreground.
//
// The handlers are installed before anything changes the terminal, and
// each part of the restore record is armed before the change it undoes.
//
// "Restore the terminal" is restoreTerminal() of terminal_restore.h: the
// scroll region, colours, auto-wrap, cursor shape and visibility, bracketed
// paste and the terminal mode, as far as they were changed.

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

  // Raised by SIGINT, SIGCONT, SIGWINCH and SIGIO; the keyboard watch's flag.
  volatile std::sig_atomic_t& flag();
  // The read end of the self-pipe: readable after any of the signals above.
  int wakeFd() const;
  // Empties the self-pipe (non-blocking reads).
  void drainWake();

  // SIGINTs since the last call.
  unsigned takeInterrupts();
  // Whether SIGCONT came since the last call.
  bool takeContinued();
  // Whether SIGWINCH came since the last call.
  bool takeResized();
  // Whether SIGIO found bytes to read since the last call.
  bool takeInput();
  // The descriptor whose input SIGIO reports (-1: none). Set it before
  // O_ASYNC goes on, clear it after the descriptor is closed.
  void watchInput(int fd);

  // For a start in the background: stops the process group with SIGTTIN,
  // as a read of the terminal `fd` there would, until the group is the
  // terminal's foreground one (or `fd` is no controlling terminal), so
  // that nothing is drawn on a terminal the shell holds. Gives up when a
  // stop does not happen (an orphaned group, SIGTTIN ignored). The
  // continues it waits for are taken.
  void waitForForeground(int fd);
};

// The count of SIGWINCHs so far (counted while a SignalWatch is installed),
// for a display that must notice a resize before it relies on the
// terminal's scroll region: a read of it is no system call.
const volatile std::sig_atomic_t& windowChangeCount();

// For the end of the run: blocks SIGINT for the rest of the process, so
// that a break that comes while everything is put back (the handlers
// included) cannot end the process; one still pending at the exit is
// dropped. The signals that end the process keep their handling.
void holdBreaksToExit();

}  // namespace zepra

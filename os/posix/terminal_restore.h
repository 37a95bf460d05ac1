#pragma once
// What the program changed on its terminal, kept in one record, and the one
// routine that puts it back on every way out: the normal end, a failure
// that unwinds, the signals that end or stop the process (SIGTERM, SIGQUIT,
// SIGHUP, SIGTSTP) and exit().
//
// Two owners fill the record: the display arms the screen part (the bytes
// that reset the scroll region, colours, auto-wrap and cursor from wherever
// drawing stopped) once it has changed the screen mode; the keyboard arms
// the mode part (the terminal mode it found, and bracketed paste to switch
// off) once it has set raw mode. Each part is put back at most once per
// arming.
//
// The terminal is only touched while the process is in its foreground (the
// mode part's terminal, when there is one): a background process would be
// stopped by SIGTTOU, and the terminal then belongs to the shell, which has
// set its own mode.

#include <termios.h>

#include <csignal>
#include <string_view>

namespace zepra {

enum class RestoreCause {
  normal,  // blocking writes; TCSAFLUSH drops the keys typed ahead
  signal,  // the same, from a handler
  stop,    // the same, from the handler of a stop: the keys not read yet
           // are kept first (takeKeptInput()), in case the stop does not
           // happen
  hangup,  // SIGHUP: best effort without ever blocking, since the terminal
           // may be gone or stuck: the writes go through a non-blocking
           // descriptor of our own and wait a little for room at most,
           // and the mode is set at once (TCSANOW)
};

// The screen part's bytes are at most this long.
inline constexpr std::size_t kScreenRestoreMax = 64;

// Arms the screen part: `bytes` (cut to kScreenRestoreMax) are to be written
// to `fd`.
void armScreenRestore(int fd, std::string_view bytes);
// Forgets the screen part when it is armed for `fd` (the display has put
// the screen back itself).
void disarmScreenRestore(int fd);

// The mode part holds the one copy of the terminal mode found at start-up:
// keepFoundMode() records that `found` belongs on `fd`, without arming it.
void keepFoundMode(int fd, const termios& found);
// Arms the mode part once the mode was changed (and again after a stop put
// it back): the found mode is to be set again, after CSI ?2004l when
// `pasteModeOn`. The first call registers restoreTerminal(normal) with
// atexit(). Does nothing before keepFoundMode().
void armModeRestore(bool pasteModeOn);
// Forgets the mode part (the change it was armed for did not happen).
void disarmModeRestore();

// The output part: the redirected standard output that the program holds
// back in a buffer of its own (fd_stream.h), written out first when a
// signal ends the process. Its owner puts bytes below `length` before it
// raises it, and raises `flushing` while it writes them out itself; an
// ending signal that comes meanwhile is left in `deferredSignal`, for the
// owner to raise again once the write is done.
struct HeldOutput {
  int fd = -1;
  const char* bytes = nullptr;
  volatile std::sig_atomic_t length = 0;
  volatile std::sig_atomic_t flushing = 0;
  volatile std::sig_atomic_t deferredSignal = 0;
};
// Arms the output part with `output`, which stays the caller's and must
// outlive the arming.
void armOutputRestore(HeldOutput& output);
// Forgets the output part when it is `output`.
void disarmOutputRestore(const HeldOutput& output);
// For an ending of the process: writes out the armed output's bytes and
// forgets them; `signal` is the ending signal, 0 for none. Returns false,
// leaving `signal` with the owner, while the owner's own write is under way
// (the process must then go on). Under SIGHUP a terminal is written as the
// hang-up's restore writes it; any other output is written whole.
// Async-signal-safe; errno is kept.
bool writeHeldOutput(int signal);

// Puts back everything armed, the screen first, then the mode, and forgets
// it. Out of the foreground the screen and the mode are left alone (and,
// for the normal ending, forgotten). Every signal is held meanwhile: one
// that ends or stops the process comes once all is put back. Async-signal-
// safe; errno is kept.
void restoreTerminal(RestoreCause cause);
// The keys that a stop's restore read from the terminal before its flush.
// A stop that does not happen (the kernel discards it in an orphaned
// process group) loses no key: the keyboard takes them with
// takeKeptInput() before it reads the terminal again. After a stop that
// happened they are dropped (forgetKeptInput()), as the flush drops the
// rest. kKeptInputMax: a terminal's own input buffer.
inline constexpr std::size_t kKeptInputMax = 4096;
// Copies up to `room` kept bytes to `into` and forgets them; returns how
// many.
std::size_t takeKeptInput(unsigned char* into, std::size_t room);
// Async-signal-safe.
void forgetKeptInput();

// The keyboard's own end: the mode part alone, as restoreTerminal(normal)
// puts it back (signals held alike); the screen part stays for its owner.
void restoreTerminalMode();

}  // namespace zepra

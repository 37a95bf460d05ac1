#pragma once
// The process's descriptors: writing them out whole, and telling which
// terminal they are.

#include <string_view>

namespace zepra {

// How long writeAll() waits for room on a full non-blocking descriptor:
// for as long as it takes, as a blocking write would.
inline constexpr int kWaitForRoom = -1;

// Writes all of `bytes` to `fd`, again after EINTR. When the descriptor is
// non-blocking and full (EAGAIN: another program may have left O_NONBLOCK
// on a description we share), waits for room with poll() and goes on: up
// to `readyWaitMs` each time, kWaitForRoom without limit, 0 not at all.
// Returns 0 when everything was written, otherwise the errno of the write
// that failed (EAGAIN when the wait ran out, EIO for a write that took
// nothing); the rest is then dropped. Async-signal-safe (write() and poll()
// only), errno included: it is left as it was found.
int writeAll(int fd, std::string_view bytes, int readyWaitMs = kWaitForRoom);

// Waits until `fd` can be read (or has an error or a hang-up to report),
// again after EINTR: for a read of a non-blocking descriptor that found
// nothing (EAGAIN). Returns false when poll() itself fails.
bool waitReadable(int fd);

// Whether two descriptors are the same terminal device (same st_rdev).
// Async-signal-safe.
bool sameTerminal(int fdA, int fdB);

// Whether the process group is the foreground one of the terminal `fd`, or
// `fd` is not the controlling terminal, so that tcsetattr() will not stop it
// with SIGTTOU. Async-signal-safe; errno is left as it was found.
bool inForeground(int fd);

// A descriptor of the terminal `fd` of our own, opened by its name with
// `flags` (O_NOCTTY and O_CLOEXEC are added), so that O_NONBLOCK or O_ASYNC
// on it touch no open file description that the shell shares; -1 when the
// terminal has no name or cannot be opened.
int openOwnTerminal(int fd, int flags);

}  // namespace zepra

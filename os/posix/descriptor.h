#pragma once
// The process's descriptors: writing them out whole, and telling which
// terminal they are.

#include <string_view>

namespace zepra {

// Writes all of `bytes` to `fd`, again after EINTR. When the descriptor is
// non-blocking and full (EAGAIN), waits up to `readyWaitMs` for room and
// goes on; with 0 it gives up at once. Returns 0 when everything was
// written, otherwise the errno of the write that failed (EIO for a write
// that took nothing); the rest is then dropped. Async-signal-safe (write()
// and poll() only), errno included: it is left as it was found.
int writeAll(int fd, std::string_view bytes, int readyWaitMs = 0);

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

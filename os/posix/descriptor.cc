/*
 * Wraps the POSIX calls for writing, waiting and telling terminals apart. Both wait loops start
 * over after EINTR, and writeAll() and inForeground() put errno back so that a signal handler can
 * use them. openOwnTerminal() relies on sameTerminal() to confirm what it opened.
 */
#include "os/posix/descriptor.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace zepra {

int writeAll(int fd, std::string_view bytes, int readyWaitMs) {
  const int savedErrno = errno;
  int failure = 0;
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && readyWaitMs != 0) {
      pollfd room{fd, POLLOUT, 0};
      const int ready = ::poll(&room, 1, readyWaitMs);
      // A descriptor in error reports it through the next write().
      if (ready > 0 || (ready < 0 && errno == EINTR)) continue;
      failure = EAGAIN;
      break;
    }
    // A write that takes nothing sets no errno, and retrying it could loop forever. With
    // readyWaitMs 0, EAGAIN also ends here.
    failure = n < 0 ? errno : EIO;
    break;
  }
  errno = savedErrno;
  return failure;
}

bool waitReadable(int fd) {
  for (;;) {
    pollfd input{fd, POLLIN, 0};
    const int ready = ::poll(&input, 1, -1);
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) return false;
  }
}

bool sameTerminal(int fdA, int fdB) {
  struct stat a {};
  struct stat b {};
  // st_rdev means something only for device files; without the S_ISCHR tests two regular files
  // could compare equal.
  return ::fstat(fdA, &a) == 0 && ::fstat(fdB, &b) == 0 && S_ISCHR(a.st_mode) &&
         S_ISCHR(b.st_mode) && a.st_rdev == b.st_rdev;
}

bool inForeground(int fd) {
  const int savedErrno = errno;
  // A terminal that is not the controlling one (ENOTTY) has no job control.
  const pid_t group = ::tcgetpgrp(fd);
  const bool foreground = group == ::getpgrp() || (group < 0 && errno == ENOTTY);
  errno = savedErrno;
  return foreground;
}

int openOwnTerminal(int fd, int flags) {
  char name[256];
  if (::ttyname_r(fd, name, sizeof name) != 0) return -1;
  const int own = ::open(name, flags | O_NOCTTY | O_CLOEXEC);
  if (own < 0) return -1;
  // The name is looked up afresh, so it may lead to another device than fd.
  if (!sameTerminal(fd, own)) {
    ::close(own);
    return -1;
  }
  return own;
}

}  // namespace zepra

#pragma once
// A pseudo-terminal of the test's own: the code under test writes to its
// slave side, set to raw mode (no output processing), and the test reads
// the exact bytes from the master side.

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace zepra::testing {

class Pty {
 public:
  Pty(int width, int rows) {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) std::abort();
    slave_ = ::open(::ptsname(master_), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave_ < 0) std::abort();
    termios mode{};
    ::tcgetattr(slave_, &mode);
    ::cfmakeraw(&mode);
    ::tcsetattr(slave_, TCSANOW, &mode);
    resize(width, rows);
  }
  ~Pty() {
    ::close(slave_);
    ::close(master_);
  }
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;

  void resize(int width, int rows) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(width);
    size.ws_row = static_cast<unsigned short>(rows);
    ::ioctl(master_, TIOCSWINSZ, &size);
  }
  int slave() const { return slave_; }
  int master() const { return master_; }

  // Everything that has arrived: waits a little for the first byte, then
  // reads until the line is quiet.
  std::string drain() {
    std::string bytes;
    int waitMs = 100;
    for (;;) {
      pollfd p{master_, POLLIN, 0};
      if (::poll(&p, 1, waitMs) <= 0) break;
      char buffer[4096];
      const ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      bytes.append(buffer, static_cast<std::size_t>(n));
      waitMs = 20;
    }
    return bytes;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
};

}  // namespace zepra::testing

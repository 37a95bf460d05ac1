#include "os/posix/fd_stream.h"

#include <unistd.h>

#include <cerrno>

#include "os/posix/descriptor.h"

namespace zepra {

void FdSink::write(std::string_view bytes) {
  buffer_.append(bytes);
  if (buffer_.size() >= 1 << 16) flush();
}

void FdSink::flush() {
  writeAll(fd_, buffer_);
  buffer_.clear();
}

std::optional<unsigned char> FdSource::read() {
  while (next_ == size_) {
    if (ended_) return std::nullopt;
    const ssize_t n = ::read(fd_, block_, sizeof block_);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ended_ = true;
      return std::nullopt;
    }
    next_ = 0;
    size_ = static_cast<std::size_t>(n);
  }
  return block_[next_++];
}

}  // namespace zepra

#include "os/posix/fd_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "os/posix/descriptor.h"

namespace zepra {

FdSink::FdSink(int fd, bool flushOnRequest)
    : flushOnRequest_(flushOnRequest), buffer_(new char[kCapacity]) {
  held_.fd = fd;
  held_.bytes = buffer_.get();
  // Armed last, once the descriptor and the buffer address are in the record.
  armOutputRestore(held_);
}

FdSink::~FdSink() {
  // Sent while the record is still armed; disarming then comes before buffer_ is freed.
  sendHeld();
  disarmOutputRestore(held_);
}

void FdSink::write(std::string_view bytes) {
  while (!bytes.empty()) {
    const auto length = static_cast<std::size_t>(held_.length);
    // With 65,530 bytes held, a write of 10 copies 6, sends the full 65,536 and puts the other 4
    // at the start of the emptied buffer.
    const std::size_t part = std::min(bytes.size(), kCapacity - length);
    std::memcpy(buffer_.get() + length, bytes.data(), part);
    // Committed only once in place: a handler writes out what is below.
    held_.length = static_cast<std::sig_atomic_t>(length + part);
    bytes.remove_prefix(part);
    if (static_cast<std::size_t>(held_.length) == kCapacity) sendHeld();
  }
}

void FdSink::flush() {
  if (flushOnRequest_) sendHeld();
}

void FdSink::sendHeld() {
  if (held_.length == 0) return;
  // While `flushing` is up, an ending signal is only recorded: it cannot
  // tell how much of the buffer the write() took.
  held_.flushing = 1;
  writeAll(held_.fd, {buffer_.get(), static_cast<std::size_t>(held_.length)});
  held_.length = 0;
  held_.flushing = 0;
  // Looked at only after `flushing` is down, so that the raised signal is not deferred again; the
  // length is already 0 by then.
  if (const std::sig_atomic_t signal = held_.deferredSignal; signal != 0) {
    held_.deferredSignal = 0;
    ::raise(signal);
  }
}

FdSource::FdSource(int fd, FdSink* sendFirst) : fd_(fd), sendFirst_(sendFirst) {
  struct stat status {};
  if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) sendFirst_ = nullptr;
}

std::optional<unsigned char> FdSource::read() {
  while (next_ == size_) {
    if (ended_) return std::nullopt;
    if (sendFirst_ != nullptr) sendFirst_->sendHeld();
    const ssize_t n = ::read(fd_, block_, sizeof block_);
    if (n < 0 && errno == EINTR) continue;
    // A non-blocking input (another program left O_NONBLOCK on it) waits
    // as a blocking one does.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && waitReadable(fd_)) continue;
    if (n <= 0) {
      ended_ = true;
      return std::nullopt;
    }
    next_ = 0;
    size_ = static_cast<std::size_t>(n);
  }
  return block_[next_++];
}

void occupyStandardDescriptors() {
  // Going upwards means that no lower descriptor is free when `fd` is opened.
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    // The lowest free descriptor: `fd` itself.
    const int opened = ::open("/dev/null", O_RDWR);
    if (opened < 0) return;
    if (opened != fd) ::close(opened);
  }
}

}  // namespace zepra

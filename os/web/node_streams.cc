#include "os/web/node_streams.h"

#include <unistd.h>

#include <cerrno>

namespace zepra {
namespace {

constexpr int kStandardInput = 0;
constexpr int kStandardOutput = 1;

// A descriptor that node left non-blocking (a pipe it shares) is tried
// again until it has room or input, as a blocking one waits.
bool tryAgain(ssize_t result) {
  return result < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK);
}

}  // namespace

void writeStandardOutput(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(kStandardOutput, bytes.data(), bytes.size());
    if (tryAgain(written)) continue;
    if (written <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

void NodeSink::write(std::string_view bytes) {
  held_.append(bytes);
  if (held_.size() >= kCapacity) sendHeld();
}

void NodeSink::sendHeld() {
  writeStandardOutput(held_);
  held_.clear();
}

std::optional<unsigned char> NodeSource::read() {
  if (next_ == size_ && !ended_) {
    sendFirst_.sendHeld();
    ssize_t got = 0;
    do {
      got = ::read(kStandardInput, block_, sizeof block_);
    } while (tryAgain(got));
    ended_ = got <= 0;
    next_ = 0;
    size_ = ended_ ? 0 : static_cast<std::size_t>(got);
  }
  if (next_ == size_) return std::nullopt;
  return block_[next_++];
}

}  // namespace zepra

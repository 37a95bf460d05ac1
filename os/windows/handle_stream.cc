/*
 * Moves bytes between the program and Windows handles in blocks, so that small reads and writes do
 * not each cost a system call.
 */
#include "os/windows/handle_stream.h"

#include <windows.h>

namespace zepra {

void HandleSink::write(std::string_view bytes) {
  buffer_.append(bytes);
  if (buffer_.size() >= 1 << 16) sendHeld();
}

void HandleSink::sendHeld() {
  std::size_t sent = 0;
  while (sent < buffer_.size()) {
    DWORD n = 0;
    const auto size = static_cast<DWORD>(buffer_.size() - sent);
    // WriteFile may take only part of the data, hence the loop; after a failure the rest is
    // dropped.
    if (::WriteFile(handle_, buffer_.data() + sent, size, &n, nullptr) == 0 || n == 0) break;
    sent += n;
  }
  buffer_.clear();
}

std::optional<unsigned char> HandleSource::read() {
  while (next_ == size_) {
    if (ended_) return std::nullopt;
    DWORD n = 0;
    if (::ReadFile(handle_, block_, sizeof block_, &n, nullptr) == 0 || n == 0) {
      ended_ = true;
      return std::nullopt;
    }
    next_ = 0;
    size_ = n;
  }
  return block_[next_++];
}

}  // namespace zepra

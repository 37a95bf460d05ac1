/*
 * The sink collects all writes in one string until clear(), and the source hands out its own
 * string byte by byte.
 */
#pragma once
// In-memory standard streams for tests.

#include <optional>
#include <string>
#include <string_view>

#include "console/byte_stream.h"

namespace zepra::testing {

class StringSink final : public ByteSink {
 public:
  void write(std::string_view bytes) override { bytes_.append(bytes); }
  const std::string& bytes() const { return bytes_; }
  void clear() { bytes_.clear(); }

 private:
  std::string bytes_;
};

class StringSource final : public ByteSource {
 public:
  explicit StringSource(std::string bytes) : bytes_(std::move(bytes)) {}
  std::optional<unsigned char> read() override {
    // next_ stays at the end, so every later read reports the end again.
    if (next_ == bytes_.size()) return std::nullopt;
    // The cast keeps bytes from 80 to FF positive where char is signed.
    return static_cast<unsigned char>(bytes_[next_++]);
  }

 private:
  std::string bytes_;
  std::size_t next_ = 0;
};

}  // namespace zepra::testing

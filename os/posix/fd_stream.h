#pragma once
// Byte streams over file descriptors: the standard streams of the process.

#include <string>

#include "console/byte_stream.h"

namespace zepra {

// Buffers what is written and sends it with one write() per flush. Errors
// are ignored (a full disk, a reader that went away).
class FdSink final : public ByteSink {
 public:
  explicit FdSink(int fd) : fd_(fd) {}
  ~FdSink() override { flush(); }
  FdSink(const FdSink&) = delete;
  FdSink& operator=(const FdSink&) = delete;

  void write(std::string_view bytes) override;
  void flush();

 private:
  int fd_;
  std::string buffer_;
};

// Reads in blocks; the end of the input, or a read error, ends it for good.
class FdSource final : public ByteSource {
 public:
  explicit FdSource(int fd) : fd_(fd) {}
  std::optional<unsigned char> read() override;

 private:
  int fd_;
  bool ended_ = false;
  unsigned char block_[4096];
  std::size_t next_ = 0;
  std::size_t size_ = 0;
};

}  // namespace zepra

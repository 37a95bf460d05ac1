#pragma once
// Byte streams over Windows handles: the standard streams of the process.
// ReadFile and WriteFile move the bytes as they are (binary: no line-end
// translation, no code page), so a redirected run reads and writes exactly
// the bytes of the Linux build.

#include <cstddef>
#include <string>

#include "console/byte_stream.h"

namespace zepra {

// Buffers what is written and sends it with WriteFile per sendHeld(), or
// when the buffer is full. flush(), the console's request before a wait,
// sends what is held: whoever reads the output sees the question. Errors
// are ignored (a full disk, a reader that went away). `handle` is a HANDLE.
class HandleSink final : public ByteSink {
 public:
  explicit HandleSink(void* handle) : handle_(handle) {}
  ~HandleSink() override { sendHeld(); }
  HandleSink(const HandleSink&) = delete;
  HandleSink& operator=(const HandleSink&) = delete;

  void write(std::string_view bytes) override;
  void flush() override { sendHeld(); }
  // Sends everything held.
  void sendHeld();

 private:
  void* handle_;
  std::string buffer_;
};

// Reads in blocks; the end of the input (a closed pipe too), or a read error,
// ends it for good.
class HandleSource final : public ByteSource {
 public:
  explicit HandleSource(void* handle) : handle_(handle) {}
  std::optional<unsigned char> read() override;

 private:
  void* handle_;
  bool ended_ = false;
  unsigned char block_[4096];
  std::size_t next_ = 0;
  std::size_t size_ = 0;
};

}  // namespace zepra

#pragma once
// Byte streams over file descriptors: the standard streams of the process.

#include <cstddef>
#include <memory>
#include <string>

#include "console/byte_stream.h"
#include "os/posix/terminal_restore.h"

namespace zepra {

// Holds what is written in a buffer of its own and sends it with one
// write() per sendHeld(), or when the buffer is full; a non-blocking output
// that is full is waited for. Errors are ignored (a full disk, a reader that
// went away).
//
// The buffer is the output part of the restore record (terminal_restore.h)
// from construction to destruction: a signal that ends the process writes
// out what it holds first, a flush under way being finished before the
// process dies. One instance at a time.
class FdSink final : public ByteSink {
 public:
  inline static constexpr std::size_t kCapacity = std::size_t{1} << 16;

  // `flushOnRequest`: whether flush(), which the console asks for before it
  // waits for a key, sends what is held (keys from a terminal); otherwise
  // only sendHeld() does (keys from a redirected input, whose FdSource
  // sends it before a read that may block).
  FdSink(int fd, bool flushOnRequest);
  ~FdSink() override;
  FdSink(const FdSink&) = delete;
  FdSink& operator=(const FdSink&) = delete;

  void write(std::string_view bytes) override;
  void flush() override;
  // Sends everything held.
  void sendHeld();

 private:
  bool flushOnRequest_;
  std::unique_ptr<char[]> buffer_;
  HeldOutput held_;
};

// Reads in blocks; the end of the input, or a read error, ends it for good.
class FdSource final : public ByteSource {
 public:
  // `sendFirst`: output sent before every read() that may block (any input
  // but a regular file), so that whoever feeds the input sees the question
  // first; or null.
  explicit FdSource(int fd, FdSink* sendFirst = nullptr);
  std::optional<unsigned char> read() override;

 private:
  int fd_;
  FdSink* sendFirst_;
  bool ended_ = false;
  unsigned char block_[4096];
  std::size_t next_ = 0;
  std::size_t size_ = 0;
};

// Keeps descriptors 0, 1 and 2 open: each one that is closed is opened on
// /dev/null, so that no descriptor the process opens later takes the place
// of a standard stream. Call it before anything else is opened.
void occupyStandardDescriptors();

}  // namespace zepra

#pragma once
// Standard input and output as byte streams, so that the logic never calls
// the operating system and tests can use strings.

#include <optional>
#include <string_view>

namespace zepra {

// Where redirected output goes (the stream mode, and the plain text of the
// failure reports).
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // Write errors are ignored, as a full disk is; conditions that end the run
  // are thrown as a DeviceFailure (run_end.h).
  virtual void write(std::string_view bytes) = 0;
  // Asked for before the program waits for a key, so that whoever reads
  // the output sees the question: sends what the sink holds back.
  virtual void flush() {}
};

// A sink that drops everything: the printer and the standard output where a
// platform has none (the page).
class NullSink final : public ByteSink {
 public:
  void write(std::string_view) override {}
};

// Where redirected input comes from.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // The next byte, or nothing at the end of the input.
  virtual std::optional<unsigned char> read() = 0;
};

}  // namespace zepra

#pragma once
// The standard streams of the command-line module under node, whose
// descriptors are node's own (NODERAWFS). No signal reaches the module, so
// what the sink holds back needs no guard against an ending on the way.

#include <cstddef>
#include <string>
#include <string_view>

#include "console/byte_stream.h"

namespace zepra {

// Writes `bytes` to the standard output; a full non-blocking output is
// tried again until it has room. A write that fails otherwise or takes
// nothing (a reader that went away) drops the rest.
void writeStandardOutput(std::string_view bytes);

// Holds what is written and sends it with one write per sendHeld(), or
// when it holds kCapacity bytes. flush() sends nothing: the source sends
// what is held before it reads.
class NodeSink final : public ByteSink {
 public:
  static constexpr std::size_t kCapacity = std::size_t{1} << 16;

  NodeSink() { held_.reserve(kCapacity); }
  ~NodeSink() override { sendHeld(); }
  NodeSink(const NodeSink&) = delete;
  NodeSink& operator=(const NodeSink&) = delete;

  void write(std::string_view bytes) override;
  void sendHeld();

 private:
  std::string held_;
};

// The standard input in blocks, each read after the sink's held output was
// sent, so that whoever types the answers sees the question first. The end
// of the input, or a read error, ends it for good.
class NodeSource final : public ByteSource {
 public:
  explicit NodeSource(NodeSink& sendFirst) : sendFirst_(sendFirst) {}
  std::optional<unsigned char> read() override;

 private:
  NodeSink& sendFirst_;
  bool ended_ = false;
  unsigned char block_[4096];
  std::size_t next_ = 0;
  std::size_t size_ = 0;
};

}  // namespace zepra

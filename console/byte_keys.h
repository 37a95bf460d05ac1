#pragma once
// The keys of a redirected standard input: every byte is the key with its
// code, so that a file of answers goes through the line editor as if typed.
//
// Line ends: 13 ends an answer; a 10 that does not directly follow a 13
// ends it too (it is delivered as 13, so files with bare line feeds work);
// the 10 of a 13 10 pair is dropped, also when it only arrives at the start
// of the next answer. A byte 0 is no key of the editor.

#include <optional>

#include "console/break_control.h"
#include "console/byte_stream.h"
#include "console/key.h"

namespace zepra {

class ByteKeySource final : public KeySource {
 public:
  // Runs `breaks.breakCheck()` before every byte it reads.
  ByteKeySource(ByteSource& input, BreakControl& breaks);

  // The next byte's key, or nothing once the input has ended.
  std::optional<Key> nextKey() override;
  // A redirected input is all typed ahead: a key counts as waiting until
  // the input has ended. (A byte source cannot tell how much it holds
  // without reading; the editor then places its groups at 16 characters or
  // before an editing byte, which is the rule for redirected input.)
  bool keyWaiting() override { return !ended_; }

 private:
  ByteSource& input_;
  BreakControl& breaks_;
  bool afterCarriageReturn_ = false;
  bool ended_ = false;
};

}  // namespace zepra

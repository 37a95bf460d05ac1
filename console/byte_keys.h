#pragma once
// The keys of a redirected standard input: every byte is the key with its
// code, so that a file of answers goes through the line editor as if typed.
//
// Line ends: 13 ends an answer; a 10 that does not directly follow a 13
// ends it too (it is delivered as 13, so files with bare line feeds work);
// the 10 of a 13 10 pair is dropped, also when it only arrives at the start
// of the next answer. A byte 0 is no key of the editor.
//
// An encoding mark at the start of the input (input_encoding.h) is read
// first: after a UTF-8 mark the bytes follow as they are, after a UTF-16
// one each character is the byte of the edition's code page.

#include <optional>

#include "console/break_control.h"
#include "console/byte_stream.h"
#include "console/code_page.h"
#include "console/input_encoding.h"
#include "console/key.h"

namespace zepra {

class ByteKeySource final : public KeySource {
 public:
  // Runs `breaks.breakCheck()` before every byte it reads; `page` is the
  // edition's code page, for an input in UTF-16.
  ByteKeySource(ByteSource& input, BreakControl& breaks, CodePage page);

  // The next byte's key, or nothing once the input has ended.
  std::optional<Key> nextKey() override;
  // A redirected input is all typed ahead: a key counts as waiting until
  // the input has ended. (A byte source cannot tell how much it holds
  // without reading; the editor then places its groups at 16 characters or
  // before an editing byte, which is the rule for redirected input.)
  bool keyWaiting() override { return !ended_; }

 private:
  MarkedInput input_;
  BreakControl& breaks_;
  bool afterCarriageReturn_ = false;
  bool ended_ = false;
};

}  // namespace zepra

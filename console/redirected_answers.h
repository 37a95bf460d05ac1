#pragma once
// Answers read byte by byte from a redirected standard input.

#include "console/answer_reader.h"
#include "console/byte_stream.h"

namespace zepra {

class ConsoleWriter;

// Each byte acts as the key with its code: 13 ends the answer, and a line
// feed that does not follow a carriage return ends it too, so that files
// with Unix line ends work; the line feed of a CR LF pair is skipped. Typed
// characters beyond 255 are refused (the line never grows past that), so a
// line of any length costs bounded memory. The answer is shown on the screen
// as if typed when the writer is in the screen mode.
class RedirectedAnswers final : public AnswerReader {
 public:
  RedirectedAnswers(ByteSource& input, ConsoleWriter& writer);
  std::string readAnswerLine() override;

 private:
  ByteSource& input_;
  ConsoleWriter& writer_;
  bool afterCarriageReturn_ = false;
};

}  // namespace zepra

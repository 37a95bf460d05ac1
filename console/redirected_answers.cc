/*
 * Turns a byte stream into answers, one line per call of readAnswerLine(). The carriage-return
 * flag outlives the call, because the line feed of a CR LF pair is met only by the next one.
 */
#include "console/redirected_answers.h"

#include "console/console_writer.h"

namespace zepra {

namespace {
constexpr std::size_t kMaxAnswerLength = 255;
}

RedirectedAnswers::RedirectedAnswers(ByteSource& input, ConsoleWriter& writer)
    : input_(input), writer_(writer) {}

std::string RedirectedAnswers::readAnswerLine() {
  std::string line;
  const bool echo = writer_.state().outputMode == OutputMode::screen;
  for (;;) {
    const std::optional<unsigned char> byte = input_.read();
    // Characters already collected are lost here: "12" without a line end gives no answer.
    if (!byte) throw InputPastEnd{};
    const bool followsCarriageReturn = afterCarriageReturn_;
    afterCarriageReturn_ = *byte == '\r';
    if (*byte == '\r') return line;
    if (*byte == '\n') {
      if (followsCarriageReturn) continue;
      return line;
    }
    if (*byte < ' ' || line.size() == kMaxAnswerLength) continue;
    line.push_back(static_cast<char>(*byte));
    if (echo) writer_.screenWriteChar(*byte);
  }
}

}  // namespace zepra

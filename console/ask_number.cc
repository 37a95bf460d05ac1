/*
 * Puts a question, takes one line from the reader and hands it to parseAnswer; an accepted value
 * ends the loop, while a refusal writes its rows and puts the same question again.
 */
#include "console/ask_number.h"

#include "console/answer_parser.h"
#include "console/answer_reader.h"
#include "console/console_writer.h"
#include "console/messages.h"

namespace zepra {
namespace {

// The row shown above message::kRedoFromStart; none for an unreadable answer.
std::string_view refusalMessage(Refusal refusal) {
  switch (refusal) {
    case Refusal::typeMismatch: return message::kTypeMismatch;
    case Refusal::overflow: return message::kOverflow;
    case Refusal::unreadable: break;
  }
  return {};
}

}  // namespace

float askNumber(ConsoleWriter& writer, AnswerReader& reader, std::string_view prompt,
                const Redirection& redirection) {
  const bool screenLineEnd = redirection.answerLineEndOnScreen();
  for (;;) {
    writer.writeText(prompt);
    writer.writeChar('?');
    writer.writeChar(' ');
    // The reader sends it before it waits for the first key.
    writer.flushFrame();
    const std::string answer = reader.readAnswerLine();
    // Comes before lineEnd, so that redirected output holds the answer on the row of its question.
    writer.commitAnswer(answer);
    writer.lineEnd();
    if (screenLineEnd) {
      writer.screenLineEnd(false);
      writer.flushFrame();
    }
    const ParsedAnswer parsed = parseAnswer(answer);
    if (!parsed.refusal) return parsed.value;
    // lineEnd above has already moved to a fresh row, so this second one leaves that row empty.
    writer.lineEnd();
    if (const std::string_view message = refusalMessage(*parsed.refusal); !message.empty()) {
      writer.writeText(message);
      writer.lineEnd();
    }
    writer.writeText(message::kRedoFromStart);
    writer.lineEnd();
  }
}

}  // namespace zepra

#include "console/ask_number.h"

#include "console/answer_parser.h"
#include "console/answer_reader.h"
#include "console/console_writer.h"

namespace zepra {

float askNumber(ConsoleWriter& writer, AnswerReader& reader, std::string_view prompt,
                bool inputIsConsole) {
  const bool screenLineEnd = inputIsConsole && writer.state().outputMode == OutputMode::stream;
  for (;;) {
    writer.writeText(prompt);
    writer.writeChar('?');
    writer.writeChar(' ');
    writer.flush();
    const std::string answer = reader.readAnswerLine();
    writer.commitAnswer(answer);
    writer.lineEnd();
    if (screenLineEnd) {
      writer.screenLineEnd(false);
      writer.flush();
    }
    const ParsedAnswer parsed = parseAnswer(answer);
    if (parsed.accepted) return parsed.value;
    writer.lineEnd();
    if (!parsed.message.empty()) {
      writer.writeText(parsed.message);
      writer.lineEnd();
    }
    writer.writeText("Redo from start");
    writer.lineEnd();
  }
}

}  // namespace zepra

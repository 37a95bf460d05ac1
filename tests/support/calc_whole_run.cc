/*
 * Types three singles as answers into a redirected run of the dialogue and takes the transcript
 * apart. runWholeDialogue first has the reference reader confirm the typed texts, then looks for
 * the progress word from the echo of the last answer onward and counts the dots. What stands after
 * them goes to failureIn, so a failure row earlier in the transcript is not picked up.
 */
#include "tests/support/calc_whole_run.h"

#include <cstdio>

#include "calc/bit_cast.h"
#include "tests/support/big_answer_reference.h"
#include "tests/support/redirected_run.h"

namespace zepra::testing {
namespace {

// Nine significant digits tell every single apart.
std::string typed(float value) {
  // The longest text of a finite single, such as -1.17549435E-38, has 15 characters, so 32 bytes
  // leave room for it and its terminator.
  char text[32];
  std::snprintf(text, sizeof text, "%.9G", static_cast<double>(value));
  return text;
}

bool readsBackAs(const std::string& answer, float value) {
  // The bits are compared and not the values, because +0 and -0 are equal as floats.
  const test::ReferenceAnswer read = test::referenceParseAnswer(answer);
  return read.accepted && read.bits == bitCast<std::uint32_t>(value);
}

std::optional<FailureShown> failureIn(const std::string& text) {
  const std::string::size_type at = text.find(" in line ");
  if (at == std::string::npos) return std::nullopt;
  FailureShown failure;
  // The message runs from the start of its own row, or of the text when no line feed comes before
  // it.
  const std::string::size_type rowStart = text.rfind('\n', at);
  failure.message = text.substr(rowStart == std::string::npos ? 0 : rowStart + 1,
                                at - (rowStart == std::string::npos ? 0 : rowStart + 1));
  // All three numbers must be read; a row that breaks off before the offset counts as no failure.
  if (std::sscanf(text.c_str() + at, " in line %u of module ZEPRA    at address %4X:%4X",
                  &failure.line, &failure.segment, &failure.offset) != 3) {
    return std::nullopt;
  }
  return failure;
}

}  // namespace

bool typesExactly(float value) { return readsBackAs(typed(value), value); }

DialogueRun runWholeDialogue(const EditionTexts& texts, float answerMh, float wireMm,
                             float formMm) {
  DialogueRun run;
  const std::string answers[] = {typed(answerMh), typed(wireMm), typed(formMm)};
  run.typedExactly = readsBackAs(answers[0], answerMh) && readsBackAs(answers[1], wireMm) &&
                     readsBackAs(answers[2], formMm);
  const RedirectedRun output =
      runRedirected(texts, answers[0] + "\r\n" + answers[1] + "\r\n" + answers[2] + "\r\n");
  run.exitCode = output.exitCode;
  run.transcript = output.out;

  // The progress word follows the last question and its answer.
  const std::string lastEcho = std::string(texts.formDiameterPrompt) + "? " + answers[2] + "\r\n";
  std::string::size_type next = run.transcript.find(lastEcho);
  // Without the echo the search starts at the beginning of the transcript.
  next = next == std::string::npos ? 0 : next + lastEcho.size();
  const std::string::size_type word = run.transcript.find(texts.progressWord, next);
  if (word != std::string::npos) {
    run.progressShown = true;
    next = word + texts.progressWord.size();
    // Line ends between dots are stepped over, so dots spread over several rows are all counted.
    for (; next < run.transcript.size(); ++next) {
      const char c = run.transcript[next];
      if (c == texts.progressDot[0]) {
        ++run.progressDots;
      } else if (c != '\r' && c != '\n') {
        break;
      }
    }
    // The line end before the next item belongs to what follows.
    while (next > word && (run.transcript[next - 1] == '\r' || run.transcript[next - 1] == '\n'))
      --next;
  }
  // Without a progress word this is everything after the last echo; next never exceeds the size,
  // so substr cannot throw.
  run.rest = run.transcript.substr(next);
  run.failure = failureIn(run.rest);
  return run;
}

}  // namespace zepra::testing

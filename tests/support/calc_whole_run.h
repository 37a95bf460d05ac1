#pragma once
// A whole run of the program's dialogue (runDialogue) on in-memory streams in
// the stream mode, answering its three questions with given singles, and what
// the transcript shows of the calculation.

#include <cstdint>
#include <optional>
#include <string>

#include "console/edition_texts.h"

namespace zepra::testing {

// The place of a failure, read from its report row
// "<message> in line <N> of module ZEPRA    at address SSSS:OOOO".
struct FailureShown {
  std::string message;
  unsigned line = 0;
  unsigned segment = 0;  // SSSS
  unsigned offset = 0;   // OOOO
};

struct DialogueRun {
  // Each answer was typed so that it reads back as exactly the single given
  // (checked with the reference reader); false means the run proves nothing.
  bool typedExactly = false;
  int exitCode = -1;
  std::string transcript;
  // The progress word was printed (the first conversion did not fail), and
  // the dots after it, one per layer count tried.
  bool progressShown = false;
  std::size_t progressDots = 0;
  // Everything after the progress dots.
  std::string rest;
  std::optional<FailureShown> failure;
};

// True when `value` can be typed as an answer that reads back as exactly
// `value` (not so for -0, which is read as +0).
bool typesExactly(float value);

DialogueRun runWholeDialogue(const EditionTexts& texts, float answerMh, float wireMm, float formMm);

}  // namespace zepra::testing

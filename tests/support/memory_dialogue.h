#pragma once
// The whole dialogue (runDialogue) in the stream mode on in-memory streams:
// `input` is what standard input holds; the result holds runDialogue's exit
// code and every byte written to standard output. The keyboard watch is the
// program's, with no event.

#include <string>

#include "console/edition_texts.h"

namespace zepra::testing {

struct DialogueOutput {
  int exitCode;
  std::string out;
};

DialogueOutput runDialogueInMemory(const EditionTexts& texts, const std::string& input);

}  // namespace zepra::testing

#pragma once
// A whole run of the dialogue with both standard streams redirected, in
// memory: the answers come from a string and the output lands in one.

#include <string>

#include "console/edition_texts.h"

namespace zepra::testing {

struct RedirectedRun {
  int exitCode;
  std::string out;  // every byte the run wrote to the standard output
};

RedirectedRun runRedirected(const EditionTexts& texts, std::string input);

}  // namespace zepra::testing

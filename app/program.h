#pragma once
// The process around one run: start-up, the operating system's streams and
// terminal, and the restoration of everything at the end.

#include "console/edition_texts.h"

namespace zepra {

// Runs the program with the given edition and returns its exit code (0).
int runProgram(const EditionTexts& texts);

}  // namespace zepra

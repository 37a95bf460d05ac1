#pragma once
// The run of the program from the screen clear to its end.

#include "calc/step_gate.h"
#include "console/edition_texts.h"
#include "console/redirection.h"

namespace zepra {

class AnswerReader;
class ConsoleWriter;
class Keyboard;

// What the run talks to. The program's entry point builds it from the
// terminal and the standard streams; tests build it from in-memory ones.
struct Console {
  ConsoleWriter& writer;
  AnswerReader& answers;
  Keyboard& keyboard;
  StepGate& gate;
  Redirection redirection;
};

// Runs the whole dialogue once and returns the exit code, 0 for every ending.
int runDialogue(const EditionTexts& texts, Console& console);

}  // namespace zepra

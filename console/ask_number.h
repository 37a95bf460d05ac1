#pragma once
// Prompted number input: a question asked until its answer reads as a number.

#include <string_view>

#include "console/redirection.h"

namespace zepra {

class ConsoleWriter;
class AnswerReader;

// Writes the prompt and "? ", reads answers until one is accepted and returns
// its value; leaves the cursor at column 1 of a fresh row. A refused answer
// leaves an empty row, "Type mismatch" or "Overflow" for those refusals (an
// unreadable answer has no message), and "Redo from start".
// With the output redirected and the answers typed on the console, each
// answer's line end goes to the screen as well, below the typed answer.
float askNumber(ConsoleWriter& writer, AnswerReader& reader, std::string_view prompt,
                const Redirection& redirection);

}  // namespace zepra

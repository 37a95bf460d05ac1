#pragma once
// Reading one answer line: the input side of a question.

#include <string>

namespace zepra {

// Thrown when a redirected standard input ends before an answer is complete.
struct InputPastEnd {};

class AnswerReader {
 public:
  virtual ~AnswerReader() = default;
  // Reads one answer of 0 to 255 bytes, ended by Enter (byte 13). Leaves the
  // cursor hidden where it stood when the answer ended; the caller ends the
  // line. Sends what the display holds before it waits for a key. Throws
  // InputPastEnd, or RunStopped after a break.
  virtual std::string readAnswerLine() = 0;
};

}  // namespace zepra

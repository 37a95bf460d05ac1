#pragma once
// The break check and the immediate break, as the keyboard watch provides
// them to the line editor and to the step gate.

namespace zepra {

class BreakControl {
 public:
  virtual ~BreakControl() = default;
  // Takes the events the keyboard watch recorded, in order: a pause holds the
  // program inside this call, a printer event switches the echo, a break makes
  // the break report and throws RunStopped. Returns at once when nothing was
  // recorded, without a system call.
  virtual void breakCheck() = 0;
  // The break report at once (Ctrl+C in an answer); throws RunStopped.
  [[noreturn]] virtual void breakNow() = 0;
};

}  // namespace zepra

#include "console/run_end.h"

#include <cstdio>

#include "console/console_writer.h"
#include "console/keyboard.h"

namespace zepra {

std::string_view faultMessage(FaultKind kind) {
  return kind == FaultKind::DivisionByZero ? message::kDivisionByZero : message::kOverflow;
}

std::string failureRow(std::string_view message, StepLine line, FailurePlace place) {
  char location[16];
  std::snprintf(location, sizeof location, "%04X:%04X", 0x1000U + line, place.addressOffset());
  std::string row(message);
  row += message::kInLine;
  row += std::to_string(line);
  row += message::kOfModule;
  row += message::kModuleName;
  row += message::kAtAddress;
  row += location;
  return row;
}

void ReportTarget::write(std::string_view text) const {
  // The cursor stays hidden while a report is printed and during the key
  // request after it, also when the report interrupts a key wait.
  writer.hideCursor();
  if (writer.state().outputMode == OutputMode::stream) {
    writer.writePlainToStream(text);
  } else {
    writer.writePlain(text);
  }
  writer.flush();
}

EndCondition reportFailure(const ReportTarget& target, std::string_view message, StepLine line,
                           FailurePlace place) {
  target.write("\r\n" + failureRow(message, line, place) + "\r\n");
  return {Ending::failure, message};
}

void breakNow(const ReportTarget& target, Keyboard& keyboard) {
  keyboard.discardTypeahead();
  target.write(message::kBreak);
  throw RunStopped{{Ending::breakEnd, message::kBreak}};
}

namespace {

// A fixed pause before the key wait: 200 x 1000 idle turns, not a timed
// interval. The volatile counter keeps the compiler from removing the loop.
void idlePause() {
  volatile unsigned turns = 0;
  for (unsigned outer = 0; outer < 200; ++outer)
    for (unsigned inner = 0; inner < 1000; ++inner) turns = turns + 1;
}

}  // namespace

void endProgram(const ReportTarget& target, Keyboard& keyboard, const EndCondition& condition,
                const Redirection& redirection) {
  const bool request = condition.ending != Ending::normalEnd || redirection.keyRequestAtNormalEnd();
  if (request && redirection.keyRequestAtEnd()) {
    target.write(std::string("\r\n").append(message::kKeyRequest));
    idlePause();
    keyboard.discardTypeahead();
    keyboard.waitForKey();
    target.write("\r\n");
  }
}

}  // namespace zepra

#pragma once
// How a run ends: the break report, the failure reports and the common end.
// Their texts are in messages.h.

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "calc/fault.h"
#include "calc/step_gate.h"
#include "console/messages.h"
#include "console/redirection.h"

namespace zepra {

class ConsoleWriter;
class Keyboard;

enum class Ending { normalEnd, breakEnd, failure };

struct EndCondition {
  Ending ending = Ending::normalEnd;
  std::string_view message;  // the failure's message; empty otherwise
};

// The out-of-memory report, built at compile time so that writing it
// allocates nothing: a line end, the message, a line end.
inline constexpr auto kOutOfMemoryReportBytes = [] {
  constexpr std::string_view text = message::kOutOfMemory;
  std::array<char, text.size() + 4> report{'\r', '\n'};
  std::copy(text.begin(), text.end(), report.begin() + 2);
  report[text.size() + 2] = '\r';
  report[text.size() + 3] = '\n';
  return report;
}();
inline constexpr std::string_view kOutOfMemoryReport(kOutOfMemoryReportBytes.data(),
                                                     kOutOfMemoryReportBytes.size());

// Places in the console code that can fail, beside the calculation's own.
enum class ConsolePlace : std::uint8_t {
  AnswerInput = 0x20,  // the end of a redirected input
  PrinterEcho,
};

// Where in its step a failure arose: an operation of the calculation or a
// place in the console code. The two numberings do not overlap (the console
// places start above the calculation's last operation), so the code alone
// names the place; the report's address offset is 16 times that code.
class FailurePlace {
 public:
  // Not explicit: an operation or a console place is a failure place as it is.
  constexpr FailurePlace(FaultOperation operation) : code_(static_cast<std::uint8_t>(operation)) {}
  constexpr FailurePlace(ConsolePlace place) : code_(static_cast<std::uint8_t>(place)) {}

  constexpr unsigned addressOffset() const { return code_ * 16U; }

 private:
  std::uint8_t code_;
};
static_assert(FailurePlace(FaultOperation::ReportFigure).addressOffset() <
              FailurePlace(ConsolePlace::AnswerInput).addressOffset());

// Unwinds the run to the common end once its report has been written.
struct RunStopped {
  EndCondition condition;
};

// A device condition met by the writer or the printer echo.
struct DeviceFailure {
  std::string_view message;
  ConsolePlace place;
};

std::string_view faultMessage(FaultKind kind);

// The row of a failure report, without its line ends:
// "<message> in line <N> of module <name>    at address SSSS:OOOO".
// The location names the step and the place: segment 1000 + the line
// number, then the place's address offset, both in hexadecimal.
std::string failureRow(std::string_view message, StepLine line, FailurePlace place);

// Where the plain report text goes: as the writer's output mode says, to
// standard output as bytes (the stream mode) or to the screen from its
// visible cursor.
struct ReportTarget {
  ConsoleWriter& writer;
  void write(std::string_view text) const;
};

// Writes the failure report and returns the run's end condition.
EndCondition reportFailure(const ReportTarget& target, std::string_view message, StepLine line,
                           FailurePlace place);
// Writes "*Break*" at the visible cursor and throws RunStopped.
[[noreturn]] void breakNow(const ReportTarget& target, Keyboard& keyboard);

// The common end: the key request when the run ended early on a console
// whose input and output are both the terminal, and on a console of the
// program's own (Redirection::keyRequestAtNormalEnd()) after a normal end
// too.
void endProgram(const ReportTarget& target, Keyboard& keyboard, const EndCondition& condition,
                const Redirection& redirection);

}  // namespace zepra

#pragma once
// How a run ends: the break report, the failure reports and the common end.

#include <cstdint>
#include <string>
#include <string_view>

#include "calc/fault.h"
#include "calc/step_gate.h"

namespace zepra {

class ConsoleWriter;
class Keyboard;

enum class Ending { normalEnd, breakEnd, failure };

struct EndCondition {
  Ending ending = Ending::normalEnd;
  std::string_view message;  // the failure's message; empty otherwise
};

// Failure messages.
namespace message {
inline constexpr std::string_view kBreak = "*Break*";
inline constexpr std::string_view kDivisionByZero = "Division by zero";
inline constexpr std::string_view kOverflow = "Overflow";
inline constexpr std::string_view kInputPastEnd = "Input past end of file";
inline constexpr std::string_view kDeviceTimeout = "Device timeout";
inline constexpr std::string_view kOutOfPaper = "Out of paper";
inline constexpr std::string_view kDeviceFault = "Device fault";
inline constexpr std::string_view kDeviceUnavailable = "Device unavailable";
inline constexpr std::string_view kDeviceIoError = "Device I/O error";
inline constexpr std::string_view kPermissionDenied = "Permission denied";
inline constexpr std::string_view kDiskNotReady = "Disk not ready";
inline constexpr std::string_view kDiskMediaError = "Disk-media error";
inline constexpr std::string_view kOutOfMemory = "Out of memory";
}  // namespace message

// Places in the console code that can fail, beside the calculation's own.
enum class ConsolePlace : std::uint8_t {
  AnswerInput = 0x20,  // the end of a redirected input
  PrinterEcho,
};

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
// "<message> in line <N> of module ZEPRA    at address SSSS:OOOO".
// The location names the step and the operation: segment 1000 + the line
// number, offset 16 times the code of the operation, both in hexadecimal.
std::string failureRow(std::string_view message, StepLine line, std::uint8_t place);

// Where the plain report text goes: standard output, as bytes when it is
// redirected, otherwise the screen from its visible cursor.
struct ReportTarget {
  ConsoleWriter& writer;
  bool outputRedirected;
  void write(std::string_view text) const;
};

// Writes the failure report and returns the run's end condition.
EndCondition reportFailure(const ReportTarget& target, std::string_view message, StepLine line,
                           std::uint8_t place);
// Writes the failure report and throws RunStopped.
[[noreturn]] void raiseFailure(const ReportTarget& target, std::string_view message,
                               StepLine line, std::uint8_t place);
// Writes "*Break*" at the visible cursor and throws RunStopped.
[[noreturn]] void breakNow(const ReportTarget& target, Keyboard& keyboard);

// The common end: the key request when the run ended early on a console
// whose input and output are both the terminal.
void endProgram(const ReportTarget& target, Keyboard& keyboard, const EndCondition& condition,
                bool inputRedirected);

}  // namespace zepra

#pragma once
// The texts of one edition: constant tables that the dialogue only reads.
// Every text is a byte string in the edition's code page, without line ends
// or control characters; how it is printed decides where lines end.

#include <optional>
#include <span>
#include <string_view>

#include "calc/search.h"
#include "calc/step_gate.h"

namespace zepra {

enum class Edition { English, Russian };

struct BannerLineText {
  std::string_view text;
  StepLine line;  // the step that prints it
};

struct ReportLineText {
  ReportItem item;
  std::string_view label;
  std::optional<std::string_view> unit;  // absent for the three counts
  StepLine line;                         // the step that prints the row
};

struct EditionTexts {
  Edition edition;
  std::span<const BannerLineText> bannerLines;
  std::string_view inductancePrompt;
  std::string_view wireDiameterPrompt;
  std::string_view formDiameterPrompt;
  std::string_view progressWord;
  std::string_view progressDot;
  std::string_view turnLimitMessage;
  std::span<const ReportLineText> reportLines;
};

// Each program links exactly one of these.
const EditionTexts& englishTexts();
const EditionTexts& russianTexts();

// The texts that are the same in both editions.
inline constexpr std::string_view kBannerBorder =
    "                 =======================================";
inline constexpr std::string_view kTurnLimitMessage = "ERROR - turns count larger than 10000";

// The messages of the refused answers and of the run's end, English in both.
namespace message {
inline constexpr std::string_view kTypeMismatch = "Type mismatch";
inline constexpr std::string_view kRedoFromStart = "Redo from start";
inline constexpr std::string_view kBreak = "*Break*";
inline constexpr std::string_view kDivisionByZero = "Division by zero";
inline constexpr std::string_view kOverflow = "Overflow";  // also a refused answer's
inline constexpr std::string_view kInputPastEnd = "Input past end of file";
inline constexpr std::string_view kDeviceTimeout = "Device timeout";
inline constexpr std::string_view kOutOfPaper = "Out of paper";
inline constexpr std::string_view kDeviceFault = "Device fault";
inline constexpr std::string_view kDeviceUnavailable = "Device unavailable";
inline constexpr std::string_view kDeviceIoError = "Device I/O error";
inline constexpr std::string_view kPermissionDenied = "Permission denied";
inline constexpr std::string_view kOutOfMemory = "Out of memory";  // at start-up
inline constexpr std::string_view kKeyRequest = "Hit any key to return to system";
// A failure report's row: "<message> in line <N> of module ZEPRA    at address
// SSSS:OOOO".
inline constexpr std::string_view kInLine = " in line ";
inline constexpr std::string_view kOfModule = " of module ";
inline constexpr std::string_view kModuleName = "ZEPRA";
inline constexpr std::string_view kAtAddress = "    at address ";
}  // namespace message

}  // namespace zepra

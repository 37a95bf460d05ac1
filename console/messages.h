#pragma once
// The messages of the refused answers and of the run's end: the same bytes
// in every edition. The edition's own texts are in edition_texts.h.

#include <string_view>

namespace zepra {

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

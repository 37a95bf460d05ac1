// libFuzzer target for the answer reader: any byte string is read without a
// crash into a record within its documented bounds, and every accepted answer
// keeps two round-trip properties.
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "console/answer_parser.h"
#include "console/number_format.h"

namespace {

[[noreturn]] void fail(const char* what, std::string_view line) {
  std::fprintf(stderr, "%s: \"%.*s\"\n", what, static_cast<int>(line.size()), line.data());
  std::abort();
}

std::uint32_t bitsOf(float value) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  const zepra::AnswerText scanned = zepra::scanAnswer(line);
  if (scanned.exponent < -32767 || scanned.exponent > 32767) fail("exponent beyond its bound", line);
  if (scanned.significantDigits < 0 || scanned.significantDigits > 1'000'000) fail("digit count beyond its bound", line);
  if (scanned.form == zepra::NumberForm::decimal ? scanned.digits >= 1'000'000'000'000'000'000U
                                              : scanned.digits > 0xFFFF'FFFFU) {
    fail("digits beyond their bound", line);
  }
  if (scanned.trailing != (scanned.trailingAt < line.size())) fail("trailing bytes misplaced", line);
  // The line up to what trails reads as the same number, with nothing trailing.
  if (scanned.trailing && zepra::scanAnswer(line.substr(0, scanned.trailingAt)).trailing)
    fail("the start before the trailing bytes has trailing bytes", line);
  const zepra::ParsedAnswer parsed = zepra::convertAnswer(scanned);
  if (parsed.refusal) {
    if (parsed.value != 0.0F) fail("a refused answer with a value", line);
    return 0;
  }
  const float value = parsed.value;
  if (value - value != 0.0F) fail("accepted a value that is not finite", line);

  // Nine significant digits identify every single: they read back to the same bits.
  char nine[32];
  const auto written = std::to_chars(nine, nine + sizeof nine, value, std::chars_format::scientific, 8);
  const std::string_view nineText(nine, static_cast<std::size_t>(written.ptr - nine));
  const zepra::ParsedAnswer back = zepra::parseAnswer(nineText);
  if (back.refusal) fail("nine digits refused", nineText);
  // A mantissa without a nonzero digit reads as +0, so -0 comes back as +0.
  const std::uint32_t expected = value == 0.0F ? 0U : bitsOf(value);
  if (bitsOf(back.value) != expected) fail("nine digits read back differently", nineText);

  // The console's text reads back to within its seven-digit rounding: half a
  // unit in the seventh digit plus half a step between singles. (It need not
  // print the same text again: just below a power of ten the single nearest
  // to "1E+28" prints as "9.999999E+27".)
  const std::string text = zepra::formatSingle(value);
  if (text.size() < 2 || text.size() > 13) fail("text length out of range", text);
  const zepra::ParsedAnswer again = zepra::parseAnswer(text);
  if (again.refusal) fail("console text refused", text);
  const double difference = static_cast<double>(again.value) - static_cast<double>(value);
  const double magnitude = value < 0.0F ? -static_cast<double>(value) : static_cast<double>(value);
  const double tolerance = magnitude * 1e-6 + 0x1p-149;
  if (difference > tolerance || difference < -tolerance) fail("console text reads back too far off", text);
  return 0;
}

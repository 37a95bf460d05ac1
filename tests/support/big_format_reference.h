// Slow exact reference for the console's number text: the value's exact
// decimal expansion is built with big integers and rounded as digit strings.
#pragma once

#include <cstdint>
#include <string>

namespace zepra::test {

// 0.d1...d16 x 10^exponent10 after the sixteen-digit rounding (one half down).
struct ReferenceDigits {
  std::uint64_t digits;
  int exponent10;
};

// The complete decimal expansion of a finite nonzero magnitude: the digits from
// the first nonzero one to the last nonzero one, and the exponent E for which
// the magnitude is 0.<digits> x 10^E.
struct ExactDecimal {
  std::string digits;
  int exponent10;
};

ExactDecimal exactDecimal(float value);
ReferenceDigits referenceSixteenDigits(float value);
std::string referenceFormatSingle(float value);

}  // namespace zepra::test

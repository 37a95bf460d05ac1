// Single-precision values as the console shows them.
//
// A value is printed with at most seven significant digits after two separate
// roundings, both done with exact integer arithmetic on the value's exact
// binary magnitude:
//   1. the first sixteen significant digits of the exact magnitude; a
//      remainder of more than one half of the sixteenth place rounds up, a
//      remainder of one half or less rounds down;
//   2. that sixteen-digit string, trailing zeros removed, rounded to seven
//      digits half up (the eighth digit alone decides: 5 or more rounds up).
// The layout then chooses fixed or scientific notation.
#pragma once

#include <cstdint>
#include <string>

namespace zepra {

// The exact magnitude of a nonzero finite value as 0.d1d2...d16 x 10^exponent10
// after the sixteen-digit rounding: `digits` is d1...d16 as an integer,
// 10^15 <= digits < 10^16 (trailing zeros kept).
struct SixteenDigits {
  std::uint64_t digits;
  int exponent10;
};

// Precondition: value is finite and not zero (either sign).
SixteenDigits sixteenDigits(float value);

// The text of a value without the blank that follows a printed number:
// a sign character ('-' for a negative value, a blank for a positive value and
// for both zeros), then either
//   - fixed notation when the first significant digit lies at most 7 places
//     before the point and the last at most 7 places after it: no zero before
//     the point (".5"), no point for an integral value ("1234567"); or
//   - scientific notation: first digit, optional point and further digits,
//     "E", the exponent's sign, and at least two exponent digits ("1E+07",
//     "1.234568E-04").
// 2 to 13 bytes for every finite value. Values that never reach the console
// (infinities and NaNs, stopped earlier as arithmetic faults) give " Inf",
// "-Inf" and " NaN" so that the function stays total.
std::string formatSingle(float value);

}  // namespace zepra

// Reading one answer line as a single-precision number.
//
// Grammar (a blank is the byte 0x20; nothing else counts as a blank):
//   line     = blanks (decimal | prefixed) suffix? blanks end
//   decimal  = sign? mantissa exponent?        blanks inside are ignored
//   mantissa = digits with at most one '.' among, before or after them; a
//              second '.' ends the number without belonging to it, except when
//              no digit came before it: then it is the number's last character
//   exponent = ('E'|'e'|'D'|'d') sign? digits*  no digit: exponent 0; the
//              value stops growing at 32767
//   prefixed = '&' ('H'|'h') sign? hexdigits*  |  '&' ('O'|'o')? sign? octdigits*
//              nothing is skipped inside; the digits gather into 32 bits
//   suffix   = '!' | '#' | '%' | '&'          after a decimal number blanks
//              before it are ignored; after a prefixed number it follows directly
//
// Checks, in this order:
//   1. suffix '%' / '&': at least one digit, no point, no exponent letter, and
//      the value within -32768..32767 / -2147483648..2147483647 (for a prefixed
//      number '%' tests the value read, '&' the gathered value with its sign);
//      otherwise refused with "Type mismatch";
//   2. the conversion's overflow checks, refused with "Overflow";
//   3. only blanks may follow the number and its suffix, otherwise refused
//      without a message.
// A prefixed number whose digits need more than 32 bits is refused without a
// message, whatever follows it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zepra {

inline constexpr std::string_view kOverflowMessage = "Overflow";
inline constexpr std::string_view kTypeMismatchMessage = "Type mismatch";

// accepted: `value` is the number read. Refused: `message` is empty (the
// caller shows only "Redo from start"), kOverflowMessage or
// kTypeMismatchMessage; `value` is 0 and means nothing.
struct ParsedAnswer {
  bool accepted;
  float value;
  std::string_view message;
};

// Total over every byte string; writes nothing.
//
// Decimal conversion: the first 18 significant digits (further digits dropped
// without rounding) form M, 10^17 <= M < 10^18, and the magnitude is M x 10^q
// with q limited to -346..314. x = M is multiplied, for each base-8 digit k_g
// of |q| (g = 0, 1, 2) that is not 0, by the scaling power 10^(+-k_g 8^g),
// each product rounded to a 64-bit significand (nearest, ties to even). x at or
// above (2 - 2^-53) x 2^1023 is an overflow; otherwise x is rounded to double
// (nearest even, subnormals), gets the mantissa's sign, and is rounded to
// single (nearest even, subnormals); a magnitude that rounds beyond the
// largest single is an overflow. A mantissa without a nonzero digit gives +0;
// a nonzero mantissa too small for single gives a zero of its own sign.
// All of it is integer arithmetic, identical on every processor.
ParsedAnswer parseAnswer(std::string_view line);

// A number with a 64-bit significand: significand x 2^exponent2, the top bit
// of `significand` set.
struct Extended64 {
  std::uint64_t significand;
  int exponent2;
};

// The scaling powers 10^n and 10^-n for n = 1..7, 8..56 (step 8) and
// 64..320 (step 64), each the Extended64 nearest to the exact power (ties
// cannot occur). They are computed at compile time with exact big integers.
inline constexpr std::size_t kScalingPowerCount = 19;
constexpr int scalingPowerExponent(std::size_t index) {
  return index < 7 ? static_cast<int>(index) + 1
       : index < 14 ? 8 * (static_cast<int>(index) - 6)
                    : 64 * (static_cast<int>(index) - 13);
}
extern const std::array<Extended64, kScalingPowerCount> kPositiveScalingPowers;
extern const std::array<Extended64, kScalingPowerCount> kNegativeScalingPowers;

// The steps of the decimal conversion, for the tests.

// x x y with the exact 128-bit product rounded to 64 bits, nearest, ties to even.
Extended64 multiplyRounded(Extended64 x, Extended64 y);

// x = M x 10^q for 10^17 <= M < 10^18: q limited to -346..314, then the
// products by the scaling powers for the base-8 digits of |q|, lowest first.
Extended64 scaleDecimal(std::uint64_t mantissa, std::int64_t q);

// x at or above (2 - 2^-53) x 2^1023 overflows; otherwise x is rounded to
// double (53 bits, places down to 2^-1074), then to single (24 bits, places
// down to 2^-149), and overflows when that reaches 2^128.
struct SingleRounding {
  bool overflow;
  float value;  // with the sign given; 0 on overflow
};
SingleRounding roundToSingle(bool negative, Extended64 x);

}  // namespace zepra

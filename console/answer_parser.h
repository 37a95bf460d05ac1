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
// Checks, in this order (each refusal's reason is a Refusal):
//   1. suffix '%' / '&': at least one digit, no point, no exponent letter, and
//      the value within -32768..32767 / -2147483648..2147483647 (for a prefixed
//      number '%' tests the value read, '&' the gathered value with its sign);
//   2. the conversion's overflow checks;
//   3. only blanks may follow the number and its suffix.
// A prefixed number whose digits need more than 32 bits is refused whatever
// follows it.
//
// Reading is two steps: scanAnswer applies the grammar alone and records what
// it found (AnswerText); convertAnswer applies the checks and the conversion.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace zepra {

// Why an answer is refused.
enum class Refusal : std::uint8_t {
  // Check 1: a '%' or '&' suffix on anything but a whole number of its range.
  typeMismatch,
  // Check 2: the magnitude is too large for a single.
  overflow,
  // Check 3: something other than blanks follows the number and its suffix;
  // or a prefixed number's digits need more than 32 bits.
  unreadable,
};

// `value` is the number read when `refusal` is empty; 0, meaning nothing,
// otherwise.
struct ParsedAnswer {
  float value;
  std::optional<Refusal> refusal;
};

enum class NumberForm : std::uint8_t { decimal, octal, hexadecimal };

// The suffix after the number: '!', '#', '%', '&', or none.
enum class TypeSuffix : std::uint8_t { none, single, doublePrecision, integer, longInteger };

// What the grammar finds in an answer line, before any check.
struct AnswerText {
  NumberForm form;  // octal and hexadecimal are the prefixed numbers
  bool negative;    // a '-' sign before the digits (for a decimal, the mantissa's)
  bool anyDigit;    // at least one digit, leading zeros included
  // Decimal: the first 18 significant digits (from the first nonzero one on;
  // later digits dropped) as an integer. Prefixed: the low 32 bits of the
  // digits' value in their base.
  std::uint64_t digits;
  // Decimal: how many significant digits, counted up to 1'000'000. Prefixed: 0.
  int significantDigits;
  // Decimal with a significant digit: the mantissa is 0.d1d2d3... x 10^point,
  // d1 the first significant digit. Otherwise it means nothing.
  std::int64_t point;
  bool anyPoint;           // decimal: a '.' belongs to the mantissa
  bool anyExponentLetter;  // decimal: 'E', 'e', 'D' or 'd' follows the mantissa
  // Decimal: the written exponent with its sign, its magnitude stopped at
  // 32767; 0 without exponent digits. Prefixed: 0.
  int exponent;
  bool tooWide;  // prefixed: the digits' value needs more than 32 bits
  TypeSuffix suffix;
  bool trailing;  // something other than blanks follows the number and its suffix
  // Where that starts: the first byte the grammar leaves, after the number,
  // its suffix and the blanks after them; the line's size when none is left.
  // The line up to it reads as the same number without anything trailing.
  std::size_t trailingAt;
};

// The grammar alone; total over every byte string.
AnswerText scanAnswer(std::string_view line);

// The checks and the conversion of a scanned answer; total over every record.
//
// Prefixed conversion: the gathered 32 bits, negated modulo 2^32 after a '-',
// are read as a signed 16-bit number when they fit 16 bits and the suffix is
// not '&', else as a signed 32-bit number, and that number is rounded to
// single (nearest even).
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
ParsedAnswer convertAnswer(const AnswerText& text);

// convertAnswer(scanAnswer(line)); total over every byte string.
ParsedAnswer parseAnswer(std::string_view line);

// A number with a 64-bit significand: significand x 2^exponent2, the top bit
// of `significand` set.
struct Extended64 {
  std::uint64_t significand;
  int exponent2;
};

// The steps of the decimal conversion, for the tests.

// x x y with the exact 128-bit product rounded to 64 bits, nearest, ties to even.
Extended64 multiplyRounded(Extended64 x, Extended64 y);

// x = M x 10^q for 10^17 <= M < 10^18: q limited to -346..314, then the
// products by the scaling powers 10^(+-k 8^g) for the base-8 digits k of |q|
// (g = 0, 1, 2), lowest first, each power the Extended64 nearest to it.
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

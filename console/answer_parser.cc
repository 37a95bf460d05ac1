/*
 * Turns a typed line into a single-precision number or a reason for refusing it, in two passes.
 * The scan gathers sign, digits, point, exponent and suffix into an AnswerText; the conversion
 * then checks ranges and computes the value. A decimal number is multiplied by powers of ten from
 * tables built at compile time, with the significand rounded to 64 bits after each product, then
 * rounded to double and from there to single. That path is integer arithmetic until the final bits
 * become a float, so the processor's rounding mode plays no part. A number starting with '&' is
 * read as a hexadecimal or octal bit pattern instead.
 */
#include "console/answer_parser.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <string_view>

#include "calc/bit_cast.h"
#include "calc/wide_integer.h"

namespace zepra {
namespace {

// ---------------------------------------------------------------------------
// The scaling powers, derived at compile time.

// 5^320 < 2^744, and the long division doubles a remainder below it: 768 bits suffice.
using PowerOfFive = WideUnsigned<12>;

// Takes out factors of 5^27, then multiplies by what is left, at most 5^26, which cannot overflow
// the 64-bit rest. For 320 that is eleven factors of 5^27 and one of 5^23.
constexpr PowerOfFive powerOfFive(int exponent) {
  // The largest power of five below 2^64.
  constexpr std::uint64_t kFiveToThe27 = 7'450'580'596'923'828'125;
  PowerOfFive value;
  value.limb[0] = 1;
  for (; exponent >= 27; exponent -= 27) multiplySmall(value, kFiveToThe27);
  std::uint64_t rest = 1;
  for (int i = 0; i < exponent; ++i) rest *= 5;
  multiplySmall(value, rest);
  return value;
}

// A rounded significand, at most 2^64, as an Extended64: 2^64 carries into
// the exponent.
constexpr Extended64 carried(Uint128 significand, int exponent2) {
  if (significand >> 64 != 0) return {std::uint64_t{1} << 63, exponent2 + 1};
  return {static_cast<std::uint64_t>(significand), exponent2};
}

// 10^n = 5^n x 2^n: the top 64 bits of 5^n, rounded to nearest, ties to even.
constexpr Extended64 positivePower(int n) {
  const PowerOfFive five = powerOfFive(n);
  const int length = bitLength(five);
  // Up to 5^27 the power fits in one limb, so moving its top bit to bit 63 is exact. For n = 7,
  // 78125 has 17 bits: it moves up by 47, and the exponent is 7 - 47 = -40.
  if (length <= 64) return {five.limb[0] << (64 - length), n - (64 - length)};
  return carried(shiftRightNearestEven(five, length - 64), n + length - 64);
}

// 10^-n = 1 / (5^n x 2^n). With 2^(L-1) < 5^n < 2^L, long division gives the
// 64 quotient bits of 2^(L+63) / 5^n, which lie in (2^63, 2^64); the remainder
// decides the rounding (twice it never equals the odd 5^n).
constexpr Extended64 negativePower(int n) {
  const PowerOfFive divisor = powerOfFive(n);
  const int length = bitLength(divisor);
  // Starting at 2^(length - 1), already below 5^n, keeps the remainder under the divisor before
  // each step, so one subtraction after the doubling is enough. This needs n >= 1: for n = 0 the
  // start would equal the divisor.
  PowerOfFive remainder = powerOfTwo<12>(length - 1);
  std::uint64_t significand = 0;
  for (int step = 0; step < 64; ++step) {
    doubleValue(remainder);
    significand <<= 1;
    if (!lessThan(remainder, divisor)) {
      subtract(remainder, divisor);
      significand |= 1U;
    }
  }
  doubleValue(remainder);
  const bool roundUp = lessThan(divisor, remainder);
  return carried(Uint128{significand} + (roundUp ? 1U : 0U), -(length + 63) - n);
}

// The scaling powers 10^n and 10^-n for n = 1..7, 8..56 (step 8) and
// 64..320 (step 64), each the Extended64 nearest to the exact power (ties
// cannot occur), computed at compile time with exact big integers.
constexpr std::size_t kScalingPowerCount = 19;
// The power 10^(digit x 8^group) sits at index 7 x group + digit - 1, the layout scaleDecimal
// relies on: index 8 is group 1, digit 2, so 10^16.
constexpr int scalingPowerExponent(std::size_t index) {
  return index < 7    ? static_cast<int>(index) + 1
         : index < 14 ? 8 * (static_cast<int>(index) - 6)
                      : 64 * (static_cast<int>(index) - 13);
}

template <bool kNegative>
constexpr std::array<Extended64, kScalingPowerCount> scalingTable() {
  std::array<Extended64, kScalingPowerCount> table{};
  for (std::size_t i = 0; i < table.size(); ++i) {
    const int n = scalingPowerExponent(i);
    table[i] = kNegative ? negativePower(n) : positivePower(n);
  }
  return table;
}

constexpr auto kPositiveTable = scalingTable<false>();
constexpr auto kNegativeTable = scalingTable<true>();

// Spot checks: 10^7 = 0x989680 is exact (normalized: 0x989680 << 40 x 2^-40);
// 10^-1 = 0.8 x 2^-3 is 0xCCCC...CCCD x 2^-67, rounded up.
static_assert(kPositiveTable[6].significand == 0x989680ULL << 40 &&
              kPositiveTable[6].exponent2 == -40);
static_assert(kNegativeTable[0].significand == 0xCCCCCCCCCCCCCCCDULL &&
              kNegativeTable[0].exponent2 == -67);

// ---------------------------------------------------------------------------
// Grammar.

constexpr int kEnd = -1;

struct Scanner {
  std::string_view text;
  std::size_t position;

  int peek() const {
    // Without the cast to unsigned char, a character above 127 could come out negative where char
    // is signed and be taken for kEnd.
    return position < text.size() ? static_cast<unsigned char>(text[position]) : kEnd;
  }
  void skipBlanks() {
    while (position < text.size() && text[position] == ' ') ++position;
  }
  int peekSkippingBlanks() {
    skipBlanks();
    return peek();
  }
  bool atEndAfterBlanks() {
    skipBlanks();
    return position == text.size();
  }
};

bool isDecimalDigit(int c) { return c >= '0' && c <= '9'; }

// The suffix at the scanner's position, taken when there is one.
TypeSuffix takeSuffix(Scanner& in) {
  TypeSuffix suffix = TypeSuffix::none;
  switch (in.peek()) {
    case '!': suffix = TypeSuffix::single; break;
    case '#': suffix = TypeSuffix::doublePrecision; break;
    case '%': suffix = TypeSuffix::integer; break;
    case '&': suffix = TypeSuffix::longInteger; break;
    default: return suffix;
  }
  ++in.position;
  return suffix;
}

// Blanks are skipped between characters, so "1 2" reads as 12. The point ends up counted from the
// first significant digit: 2 for "12.5", -2 for "0.0012".
void scanDecimal(Scanner& in, AnswerText& text) {
  if (const int c = in.peekSkippingBlanks(); c == '+' || c == '-') {
    text.negative = c == '-';
    ++in.position;
  }

  bool endedBySecondPoint = false;
  for (;;) {
    const int c = in.peekSkippingBlanks();
    if (isDecimalDigit(c)) {
      ++in.position;
      text.anyDigit = true;
      const auto digit = static_cast<std::uint64_t>(c - '0');
      if (text.significantDigits == 0 && digit == 0) {
        if (text.anyPoint) --text.point;
        continue;
      }
      // Eighteen digits stay below 10^18 and fit in 64 bits. Later ones are dropped from the value
      // but still counted, and before the point they still raise its position.
      if (text.significantDigits < 18) text.digits = text.digits * 10 + digit;
      if (text.significantDigits < 1'000'000) ++text.significantDigits;
      if (!text.anyPoint) ++text.point;
    } else if (c == '.' && !text.anyPoint) {
      ++in.position;
      text.anyPoint = true;
    } else if (c == '.' && !text.anyDigit) {
      ++in.position;  // the second point is the number's last character
      endedBySecondPoint = true;
      break;
    } else {
      break;
    }
  }

  if (!endedBySecondPoint) {
    if (const int c = in.peekSkippingBlanks(); c == 'E' || c == 'e' || c == 'D' || c == 'd') {
      ++in.position;
      text.anyExponentLetter = true;
      bool negativeExponent = false;
      if (const int s = in.peekSkippingBlanks(); s == '+' || s == '-') {
        negativeExponent = s == '-';
        ++in.position;
      }
      // Limiting the magnitude after each digit keeps the int from overflowing however long the
      // exponent is. A letter without digits leaves the exponent at 0, so "1E" reads as 1.
      int magnitude = 0;
      while (isDecimalDigit(in.peekSkippingBlanks())) {
        magnitude = std::min(magnitude * 10 + (in.peek() - '0'), 32767);
        ++in.position;
      }
      text.exponent = negativeExponent ? -magnitude : magnitude;
    }
  }

  in.skipBlanks();
  text.suffix = takeSuffix(in);
}

int digitValue(int c, unsigned base) {
  // 99 is above either base, so anything that is no digit, kEnd included, gives -1 and ends the
  // caller's loop.
  int value = 99;
  if (c >= '0' && c <= '9') value = c - '0';
  if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
  if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
  return value < static_cast<int>(base) ? value : -1;
}

// The scanner stands right after the '&'.
void scanPrefixed(Scanner& in, AnswerText& text) {
  text.form = NumberForm::octal;
  if (const int c = in.peek(); c == 'H' || c == 'h') {
    text.form = NumberForm::hexadecimal;
    ++in.position;
  } else if (c == 'O' || c == 'o') {
    ++in.position;
  }
  if (const int c = in.peek(); c == '+' || c == '-') {
    text.negative = c == '-';
    ++in.position;
  }
  const unsigned base = text.form == NumberForm::hexadecimal ? 16 : 8;
  // Blanks are not skipped here, unlike in scanDecimal: in "&H1 2" the digits end after the 1 and
  // the 2 becomes trailing text.
  for (int digit = digitValue(in.peek(), base); digit >= 0; digit = digitValue(in.peek(), base)) {
    ++in.position;
    text.anyDigit = true;
    text.digits = text.digits * base + static_cast<unsigned>(digit);
    if (text.digits > 0xFFFF'FFFFU) {
      text.tooWide = true;
      text.digits &= 0xFFFF'FFFFU;  // keeps the arithmetic bounded; the answer is refused
    }
  }
  text.suffix = takeSuffix(in);
}

// ---------------------------------------------------------------------------
// Conversion.

constexpr ParsedAnswer refused(Refusal why) { return {0.0F, why}; }
constexpr ParsedAnswer accepted(float value) { return {value, std::nullopt}; }

// The '%' and '&' ranges for a number with digits and without point or
// exponent letter.
bool withinSuffixRange(TypeSuffix suffix, bool negative, std::uint64_t magnitude) {
  // The negative side reaches one further, as in two's complement: -32768 passes for '%', 32768
  // does not.
  const std::uint64_t limit = suffix == TypeSuffix::integer ? 32767U : 2147483647U;
  return magnitude <= limit + (negative ? 1U : 0U);
}

bool isIntegerSuffix(TypeSuffix suffix) {
  return suffix == TypeSuffix::integer || suffix == TypeSuffix::longInteger;
}

ParsedAnswer convertDecimal(const AnswerText& text) {
  if (isIntegerSuffix(text.suffix)) {
    const bool integral = text.anyDigit && !text.anyPoint && !text.anyExponentLetter;
    if (!integral || text.significantDigits > 10 ||
        !withinSuffixRange(text.suffix, text.negative, text.digits)) {
      return refused(Refusal::typeMismatch);
    }
  }

  // Without a significant digit the value stays +0 whatever the sign or exponent; an empty line
  // and "-0" both give it.
  float value = 0.0F;
  if (text.significantDigits > 0) {
    // Padding to 18 digits puts the mantissa in [10^17, 10^18). For "12.5", 125 becomes 125 x
    // 10^15, p is 1 and the scale is 10^(1 - 17) = 10^-16.
    std::uint64_t mantissa = text.digits;
    for (int i = text.significantDigits; i < 18; ++i) mantissa *= 10;
    // The first significant digit stands at 10^(point - 1 + exponent).
    const std::int64_t p = text.point - 1 + text.exponent;
    const SingleRounding rounded = roundToSingle(text.negative, scaleDecimal(mantissa, p - 17));
    if (rounded.overflow) return refused(Refusal::overflow);
    value = rounded.value;
  }
  // Tested last, so a type mismatch or an overflow is reported ahead of trailing text.
  if (text.trailing) return refused(Refusal::unreadable);
  return accepted(value);
}

ParsedAnswer convertPrefixed(const AnswerText& text) {
  if (text.tooWide) return refused(Refusal::unreadable);
  const std::uint64_t gathered = text.digits;
  const auto bits =
      static_cast<std::uint32_t>(text.negative ? (std::uint64_t{1} << 32) - gathered : gathered);
  // A pattern of up to 16 bits is read as a signed 16-bit number unless '&' follows: &HFFFF is -1,
  // &HFFFF& is 65535.
  const std::int32_t reading = bits <= 0xFFFFU && text.suffix != TypeSuffix::longInteger
                                   ? static_cast<std::int16_t>(static_cast<std::uint16_t>(bits))
                                   : static_cast<std::int32_t>(bits);
  if (text.suffix == TypeSuffix::integer &&
      (!text.anyDigit || reading < -32768 || reading > 32767)) {
    return refused(Refusal::typeMismatch);
  }
  // The magnitude as typed is tested, not the reading: &HFFFFFFFF& is refused, while &HFFFFFFFF
  // without the suffix gives -1.
  if (text.suffix == TypeSuffix::longInteger &&
      (!text.anyDigit || !withinSuffixRange(text.suffix, text.negative, gathered))) {
    return refused(Refusal::typeMismatch);
  }
  if (text.trailing) return refused(Refusal::unreadable);
  return accepted(static_cast<float>(reading));
}

}  // namespace

Extended64 multiplyRounded(Extended64 x, Extended64 y) {
  const Uint128 product = static_cast<Uint128>(x.significand) * y.significand;  // in [2^126, 2^128)
  // Both significands must have their top bit set. A product below 2^127 then drops only 63 bits,
  // so the result keeps a full 64.
  const int drop = (product >> 127) != 0 ? 64 : 63;
  return carried(shiftRightNearestEven(product, drop), x.exponent2 + y.exponent2 + drop);
}

Extended64 scaleDecimal(std::uint64_t mantissa, std::int64_t q) {
  // The mantissa must not be zero, or the shift below would be by 64. For the 18-digit mantissas
  // of convertDecimal the limits change no result: 10^17 x 10^314 already overflows a double, and
  // anything below 10^18 x 10^-346 rounds to zero. They also keep the table index in range, since
  // 346 = 5 x 64 + 3 x 8 + 2.
  const auto limited = static_cast<int>(std::clamp<std::int64_t>(q, -346, 314));
  const int leadingZeros = std::countl_zero(mantissa);
  Extended64 x{mantissa << leadingZeros, -leadingZeros};
  const auto& table = limited < 0 ? kNegativeTable : kPositiveTable;
  const auto magnitude = static_cast<unsigned>(limited < 0 ? -limited : limited);
  for (unsigned group = 0; group < 3; ++group) {
    // The exponent is split into octal digits, so three products at most are needed: 16 is octal
    // 20, a single product with 10^16.
    const unsigned digit = (magnitude >> (3 * group)) & 7U;
    if (digit != 0) x = multiplyRounded(x, table[7 * group + digit - 1]);
  }
  return x;
}

SingleRounding roundToSingle(bool negative, Extended64 x) {
  // (2 - 2^-53) x 2^1023 = (2^54 - 1) x 2^970 = ((2^54 - 1) << 10) x 2^960.
  constexpr std::uint64_t kDoubleLimitSignificand = ((std::uint64_t{1} << 54) - 1) << 10;
  if (x.exponent2 > 960 || (x.exponent2 == 960 && x.significand >= kDoubleLimitSignificand)) {
    return {true, 0.0F};
  }

  // To double: 53 bits, lowest place at least 2^-1074. The result is
  // doubleSignificand x 2^doubleExponent with doubleSignificand <= 2^53.
  const int doubleExponent = std::max(x.exponent2 + 11, -1074);
  // Rounding to double first can give a different last bit than rounding straight to single, so
  // merging the two steps would change some answers.
  const std::uint64_t doubleSignificand =
      shiftRightNearestEven(x.significand, doubleExponent - x.exponent2);

  // To single: 24 bits, lowest place at least 2^-149.
  std::uint32_t bits = 0;
  if (doubleSignificand != 0) {
    const int length = 64 - std::countl_zero(doubleSignificand);
    int exponent = std::max(doubleExponent + length - 24, -149);
    std::uint64_t significand =
        exponent >= doubleExponent
            ? shiftRightNearestEven(doubleSignificand, exponent - doubleExponent)
            : doubleSignificand << (doubleExponent - exponent);
    // Rounding up can carry into a 25th bit; 2^24 halves exactly, so only the exponent moves.
    if (significand == std::uint64_t{1} << 24) {
      significand >>= 1;
      ++exponent;
    }
    if (significand >= std::uint64_t{1} << 23) {
      // The significand counts units of 2^exponent, so 1.0 is 2^23 x 2^-23 and is stored with -23
      // + 150 = 127. The field 255 would encode an infinity.
      const int biased = exponent + 150;
      if (biased >= 255) return {true, 0.0F};
      bits = static_cast<std::uint32_t>(biased) << 23 |
             static_cast<std::uint32_t>(significand & 0x7F'FFFFU);
    } else {
      bits = static_cast<std::uint32_t>(significand);  // subnormal or zero: exponent is -149
    }
  }
  // A negative value too small for a single becomes -0, not a refusal.
  if (negative) bits |= 0x8000'0000U;
  return {false, bitCast<float>(bits)};
}

AnswerText scanAnswer(std::string_view line) {
  AnswerText text{};
  text.form = NumberForm::decimal;
  Scanner in{line, 0};
  in.skipBlanks();
  if (in.peek() == '&') {
    ++in.position;
    scanPrefixed(in, text);
  } else {
    scanDecimal(in, text);
  }
  // Must run before trailingAt is taken: it moves the scanner past the blanks, to the first unread
  // character or the end of the line.
  text.trailing = !in.atEndAfterBlanks();
  text.trailingAt = in.position;
  return text;
}

ParsedAnswer convertAnswer(const AnswerText& text) {
  return text.form == NumberForm::decimal ? convertDecimal(text) : convertPrefixed(text);
}

ParsedAnswer parseAnswer(std::string_view line) { return convertAnswer(scanAnswer(line)); }

}  // namespace zepra

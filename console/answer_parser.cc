#include "console/answer_parser.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string_view>

namespace zepra {
namespace {

__extension__ typedef unsigned __int128 Uint128;

// ---------------------------------------------------------------------------
// The scaling powers, derived at compile time.

// Unsigned integer of 28 x 32 = 896 bits; 5^320 < 2^744 fits.
struct ConstBig {
  std::array<std::uint32_t, 28> limb{};
};

constexpr void multiplySmall(ConstBig& value, std::uint32_t factor) {
  std::uint64_t carry = 0;
  for (auto& word : value.limb) {
    const std::uint64_t product = std::uint64_t{word} * factor + carry;
    word = static_cast<std::uint32_t>(product);
    carry = product >> 32;
  }
}

constexpr ConstBig powerOfFive(int exponent) {
  constexpr std::uint32_t kFiveToThe13 = 1'220'703'125;  // the largest power of five below 2^32
  ConstBig value;
  value.limb[0] = 1;
  for (; exponent >= 13; exponent -= 13) multiplySmall(value, kFiveToThe13);
  std::uint32_t rest = 1;
  for (int i = 0; i < exponent; ++i) rest *= 5;
  multiplySmall(value, rest);
  return value;
}

constexpr bool bitAt(const ConstBig& value, int bit) {
  return ((value.limb[static_cast<std::size_t>(bit / 32)] >> (bit % 32)) & 1U) != 0;
}

constexpr bool anyBitBelow(const ConstBig& value, int bitCount) {
  for (int word = 0; word < bitCount / 32; ++word) {
    if (value.limb[static_cast<std::size_t>(word)] != 0) return true;
  }
  const int rest = bitCount % 32;
  return rest != 0 && (value.limb[static_cast<std::size_t>(bitCount / 32)] & ((std::uint32_t{1} << rest) - 1)) != 0;
}

constexpr int bitLength(const ConstBig& value) {
  for (std::size_t i = value.limb.size(); i-- > 0;) {
    if (value.limb[i] != 0) return static_cast<int>(i) * 32 + 32 - std::countl_zero(value.limb[i]);
  }
  return 0;
}

constexpr bool lessThan(const ConstBig& a, const ConstBig& b) {
  for (std::size_t i = a.limb.size(); i-- > 0;) {
    if (a.limb[i] != b.limb[i]) return a.limb[i] < b.limb[i];
  }
  return false;
}

constexpr void subtract(ConstBig& a, const ConstBig& b) {
  std::int64_t borrow = 0;
  for (std::size_t i = 0; i < a.limb.size(); ++i) {
    std::int64_t difference = std::int64_t{a.limb[i]} - std::int64_t{b.limb[i]} - borrow;
    borrow = difference < 0 ? 1 : 0;
    if (difference < 0) difference += std::int64_t{1} << 32;
    a.limb[i] = static_cast<std::uint32_t>(difference);
  }
}

constexpr void doubleValue(ConstBig& value) {
  std::uint32_t carry = 0;
  for (auto& word : value.limb) {
    const std::uint32_t next = word >> 31;
    word = (word << 1) | carry;
    carry = next;
  }
}

// 10^n = 5^n x 2^n: the top 64 bits of 5^n, rounded to nearest, ties to even.
constexpr Extended64 positivePower(int n) {
  const ConstBig five = powerOfFive(n);
  const int length = bitLength(five);
  std::uint64_t significand = 0;
  const int low = std::max(length - 64, 0);
  for (int bit = length - 1; bit >= low; --bit) {
    significand = (significand << 1) | (bitAt(five, bit) ? 1U : 0U);
  }
  int exponent2 = n + low;
  if (length < 64) {
    significand <<= 64 - length;
    exponent2 -= 64 - length;
  } else if (low > 0) {
    const bool half = bitAt(five, low - 1);
    const bool sticky = anyBitBelow(five, low - 1);
    if (half && (sticky || (significand & 1U) != 0)) {
      ++significand;
      if (significand == 0) {
        significand = std::uint64_t{1} << 63;
        ++exponent2;
      }
    }
  }
  return {significand, exponent2};
}

// 10^-n = 1 / (5^n x 2^n). With 2^(L-1) < 5^n < 2^L, long division gives the
// 64 quotient bits of 2^(L+63) / 5^n, which lie in (2^63, 2^64); the remainder
// decides the rounding (twice it never equals the odd 5^n).
constexpr Extended64 negativePower(int n) {
  const ConstBig divisor = powerOfFive(n);
  const int length = bitLength(divisor);
  ConstBig remainder;
  remainder.limb[static_cast<std::size_t>((length - 1) / 32)] = std::uint32_t{1} << ((length - 1) % 32);
  std::uint64_t significand = 0;
  for (int step = 0; step < 64; ++step) {
    doubleValue(remainder);
    significand <<= 1;
    if (!lessThan(remainder, divisor)) {
      subtract(remainder, divisor);
      significand |= 1U;
    }
  }
  int exponent2 = -(length + 63) - n;
  doubleValue(remainder);
  if (lessThan(divisor, remainder)) {
    ++significand;
    if (significand == 0) {
      significand = std::uint64_t{1} << 63;
      ++exponent2;
    }
  }
  return {significand, exponent2};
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
static_assert(kPositiveTable[6].significand == 0x989680ULL << 40 && kPositiveTable[6].exponent2 == -40);
static_assert(kNegativeTable[0].significand == 0xCCCCCCCCCCCCCCCDULL && kNegativeTable[0].exponent2 == -67);

// ---------------------------------------------------------------------------
// Conversion.

// v / 2^drop rounded to nearest, ties to even, for any drop >= 0.
std::uint64_t shiftRightRounded(std::uint64_t v, int drop) {
  if (drop == 0) return v;
  if (drop > 64) return 0;  // v < 2^64 <= half of 2^drop
  const std::uint64_t kept = drop == 64 ? 0 : v >> drop;
  const std::uint64_t dropped = drop == 64 ? v : v & ((std::uint64_t{1} << drop) - 1);
  const std::uint64_t half = std::uint64_t{1} << (drop - 1);
  const bool roundUp = dropped > half || (dropped == half && (kept & 1U) != 0);
  return kept + (roundUp ? 1U : 0U);
}

// ---------------------------------------------------------------------------
// Grammar.

constexpr int kEnd = -1;

struct Scanner {
  std::string_view text;
  std::size_t position;

  int peek() const { return position < text.size() ? static_cast<unsigned char>(text[position]) : kEnd; }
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
bool isSuffix(int c) { return c == '!' || c == '#' || c == '%' || c == '&'; }

constexpr ParsedAnswer refused(std::string_view message) { return {false, 0.0F, message}; }
constexpr ParsedAnswer accepted(float value) { return {true, value, {}}; }

// The '%' and '&' ranges for a number with digits and without point or
// exponent letter.
bool withinSuffixRange(int suffix, bool negative, std::uint64_t magnitude) {
  const std::uint64_t limit = suffix == '%' ? 32767U : 2147483647U;
  return magnitude <= limit + (negative ? 1U : 0U);
}

ParsedAnswer parseDecimal(Scanner& in) {
  bool negative = false;
  if (const int c = in.peekSkippingBlanks(); c == '+' || c == '-') {
    negative = c == '-';
    ++in.position;
  }

  bool anyDigit = false;
  bool anyPoint = false;
  int significantCount = 0;  // digits from the first nonzero one on
  std::uint64_t kept = 0;    // the first 18 of them
  std::int64_t integerPlaces = 0;   // significant digits before the point
  std::int64_t fractionZeros = 0;   // zeros after the point before the first nonzero digit
  bool endedBySecondPoint = false;
  for (;;) {
    const int c = in.peekSkippingBlanks();
    if (isDecimalDigit(c)) {
      ++in.position;
      anyDigit = true;
      const auto digit = static_cast<std::uint64_t>(c - '0');
      if (significantCount == 0 && digit == 0) {
        if (anyPoint) ++fractionZeros;
        continue;
      }
      if (significantCount < 18) kept = kept * 10 + digit;
      if (significantCount < 1'000'000) ++significantCount;
      if (!anyPoint) ++integerPlaces;
    } else if (c == '.' && !anyPoint) {
      ++in.position;
      anyPoint = true;
    } else if (c == '.' && !anyDigit) {
      ++in.position;  // the second point is the number's last character
      endedBySecondPoint = true;
      break;
    } else {
      break;
    }
  }

  bool anyExponentLetter = false;
  bool negativeExponent = false;
  int exponent = 0;
  if (!endedBySecondPoint) {
    if (const int c = in.peekSkippingBlanks(); c == 'E' || c == 'e' || c == 'D' || c == 'd') {
      ++in.position;
      anyExponentLetter = true;
      if (const int s = in.peekSkippingBlanks(); s == '+' || s == '-') {
        negativeExponent = s == '-';
        ++in.position;
      }
      while (isDecimalDigit(in.peekSkippingBlanks())) {
        exponent = std::min(exponent * 10 + (in.peek() - '0'), 32767);
        ++in.position;
      }
    }
  }

  int suffix = in.peekSkippingBlanks();
  if (isSuffix(suffix)) {
    ++in.position;
  } else {
    suffix = kEnd;
  }
  if (suffix == '%' || suffix == '&') {
    const bool integral = anyDigit && !anyPoint && !anyExponentLetter;
    if (!integral || significantCount > 10 || !withinSuffixRange(suffix, negative, kept)) {
      return refused(kTypeMismatchMessage);
    }
  }

  float value = 0.0F;
  if (significantCount > 0) {
    std::uint64_t mantissa = kept;
    for (int i = significantCount; i < 18; ++i) mantissa *= 10;
    // The first significant digit stands at 10^p.
    std::int64_t p = integerPlaces > 0 ? integerPlaces - 1 : -(fractionZeros + 1);
    p += negativeExponent ? -exponent : exponent;
    const SingleRounding rounded = roundToSingle(negative, scaleDecimal(mantissa, p - 17));
    if (rounded.overflow) return refused(kOverflowMessage);
    value = rounded.value;
  }
  if (!in.atEndAfterBlanks()) return refused({});
  return accepted(value);
}

int digitValue(int c, unsigned base) {
  int value = 99;
  if (c >= '0' && c <= '9') value = c - '0';
  if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
  if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
  return value < static_cast<int>(base) ? value : -1;
}

// The scanner stands right after the '&'.
ParsedAnswer parsePrefixed(Scanner& in) {
  unsigned base = 8;
  if (const int c = in.peek(); c == 'H' || c == 'h') {
    base = 16;
    ++in.position;
  } else if (c == 'O' || c == 'o') {
    ++in.position;
  }
  bool negative = false;
  if (const int c = in.peek(); c == '+' || c == '-') {
    negative = c == '-';
    ++in.position;
  }
  bool anyDigit = false;
  bool tooWide = false;
  std::uint64_t gathered = 0;
  for (int digit = digitValue(in.peek(), base); digit >= 0; digit = digitValue(in.peek(), base)) {
    ++in.position;
    anyDigit = true;
    gathered = gathered * base + static_cast<unsigned>(digit);
    if (gathered > 0xFFFF'FFFFU) {
      tooWide = true;
      gathered &= 0xFFFF'FFFFU;  // keeps the arithmetic bounded; the answer is refused
    }
  }
  if (tooWide) return refused({});

  int suffix = in.peek();
  if (isSuffix(suffix)) {
    ++in.position;
  } else {
    suffix = kEnd;
  }
  const auto bits = static_cast<std::uint32_t>(negative ? (std::uint64_t{1} << 32) - gathered : gathered);
  const std::int32_t reading = bits <= 0xFFFFU && suffix != '&'
                                   ? static_cast<std::int16_t>(static_cast<std::uint16_t>(bits))
                                   : static_cast<std::int32_t>(bits);
  if (suffix == '%' && (!anyDigit || reading < -32768 || reading > 32767)) {
    return refused(kTypeMismatchMessage);
  }
  if (suffix == '&' && (!anyDigit || !withinSuffixRange('&', negative, gathered))) {
    return refused(kTypeMismatchMessage);
  }
  if (!in.atEndAfterBlanks()) return refused({});
  return accepted(static_cast<float>(reading));
}

}  // namespace

const std::array<Extended64, kScalingPowerCount> kPositiveScalingPowers = kPositiveTable;
const std::array<Extended64, kScalingPowerCount> kNegativeScalingPowers = kNegativeTable;

Extended64 multiplyRounded(Extended64 x, Extended64 y) {
  const Uint128 product = static_cast<Uint128>(x.significand) * y.significand;  // in [2^126, 2^128)
  const int drop = (product >> 127) != 0 ? 64 : 63;
  auto significand = static_cast<std::uint64_t>(product >> drop);
  const Uint128 dropped = product & ((Uint128{1} << drop) - 1);
  const Uint128 half = Uint128{1} << (drop - 1);
  int exponent2 = x.exponent2 + y.exponent2 + drop;
  if (dropped > half || (dropped == half && (significand & 1U) != 0)) {
    ++significand;
    if (significand == 0) {
      significand = std::uint64_t{1} << 63;
      ++exponent2;
    }
  }
  return {significand, exponent2};
}

Extended64 scaleDecimal(std::uint64_t mantissa, std::int64_t q) {
  const auto limited = static_cast<int>(std::clamp<std::int64_t>(q, -346, 314));
  const int leadingZeros = std::countl_zero(mantissa);
  Extended64 x{mantissa << leadingZeros, -leadingZeros};
  const auto& table = limited < 0 ? kNegativeTable : kPositiveTable;
  const auto magnitude = static_cast<unsigned>(limited < 0 ? -limited : limited);
  for (unsigned group = 0; group < 3; ++group) {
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
  const std::uint64_t doubleSignificand = shiftRightRounded(x.significand, doubleExponent - x.exponent2);

  // To single: 24 bits, lowest place at least 2^-149.
  std::uint32_t bits = 0;
  if (doubleSignificand != 0) {
    const int length = 64 - std::countl_zero(doubleSignificand);
    int exponent = std::max(doubleExponent + length - 24, -149);
    std::uint64_t significand =
        exponent >= doubleExponent ? shiftRightRounded(doubleSignificand, exponent - doubleExponent)
                                   : doubleSignificand << (doubleExponent - exponent);
    if (significand == std::uint64_t{1} << 24) {
      significand >>= 1;
      ++exponent;
    }
    if (significand >= std::uint64_t{1} << 23) {
      const int biased = exponent + 150;
      if (biased >= 255) return {true, 0.0F};
      bits = static_cast<std::uint32_t>(biased) << 23 | static_cast<std::uint32_t>(significand & 0x7F'FFFFU);
    } else {
      bits = static_cast<std::uint32_t>(significand);  // subnormal or zero: exponent is -149
    }
  }
  if (negative) bits |= 0x8000'0000U;
  return {false, std::bit_cast<float>(bits)};
}

ParsedAnswer parseAnswer(std::string_view line) {
  Scanner in{line, 0};
  in.skipBlanks();
  if (in.peek() == '&') {
    ++in.position;
    return parsePrefixed(in);
  }
  return parseDecimal(in);
}

}  // namespace zepra

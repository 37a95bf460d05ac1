/*
 * Turns an answer line into the bit pattern of a single, or into a refusal with its message, by
 * big-integer arithmetic. A line whose first nonblank character is & goes to the hexadecimal and
 * octal reader; other lines go to the decimal reader, which scales up to eighteen digits by powers
 * of ten and rounds to double, then to single. Both build their nonzero results in toSingleBits,
 * which rests on roundBinary. A second route finds the nearest single by one big division and
 * rounds the quotient itself. The cache of powers is the only state kept between calls.
 */
#include "tests/support/big_answer_reference.h"

#include <algorithm>
#include <cassert>
#include <map>
#include <string>

namespace zepra::test {
namespace {

constexpr int kNoLowerLimit = -1'000'000;

bool isDigitOf(char c, int base) {
  const std::string digits = "0123456789ABCDEF";
  const std::string lower = "0123456789abcdef";
  const auto upperPlace = digits.find(c);
  const auto lowerPlace = lower.find(c);
  const auto place = upperPlace != std::string::npos ? upperPlace : lowerPlace;
  return place != std::string::npos && static_cast<int>(place) < base;
}

// Call it only for a character isDigitOf has accepted: anything outside 0-9 and a-f is taken as
// A-F.
int digitOf(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

// Shifts left only, so the value stays exact; a significand already longer than 64 bits is
// returned as it is.
ReferenceBinary normalizedTo64(ReferenceBinary value) {
  const int length = bitLength(value.significand);
  if (length < 64) {
    value.significand = value.significand << (64 - length);
    value.exponent2 -= 64 - length;
  }
  return value;
}

// The returned reference stays valid while later powers are added, because inserting into a
// std::map does not move its elements.
const ReferenceBinary& cachedPower(int n) {
  static std::map<int, ReferenceBinary> cache;
  auto found = cache.find(n);
  if (found == cache.end()) found = cache.emplace(n, referencePowerOfTen(n)).first;
  return found->second;
}

// After rounding, fewer than 24 bits can remain only at exponent -149, which is why a short
// significand means a subnormal. For a normal one the bias is 150, as the significand is a 24-bit
// integer: 1.0 is 2^23 x 2^-23, giving 127. Zero keeps its sign bit.
ReferenceSingle toSingleBits(const ReferenceBinary& value, bool negative) {
  const ReferenceBinary single = roundBinary(value, false, 24, -149);
  const std::uint32_t sign = negative ? 0x8000'0000U : 0U;
  if (isZero(single.significand)) return {false, sign};
  const int length = bitLength(single.significand);
  if (length + single.exponent2 > 128) return {true, 0};  // 2^128 or more
  const auto fraction = static_cast<std::uint32_t>(low64(single.significand));
  if (length < 24) return {false, sign | fraction};  // subnormal
  const auto biased = static_cast<std::uint32_t>(single.exponent2 + 150);
  return {false, sign | biased << 23 | (fraction & 0x7F'FFFFU)};
}

ReferenceAnswer acceptedBits(std::uint32_t bits) { return {true, bits, ""}; }
ReferenceAnswer refusedWith(const std::string& message) { return {false, 0, message}; }

// `at` is the place just after the &. Without H or O the digits are octal, and a sign may follow
// the prefix. No digits at all reads as 0 unless a % or & suffix demands some.
ReferenceAnswer referencePrefixed(const std::string& line, std::size_t at) {
  std::size_t i = at;
  int base = 8;
  if (i < line.size() && (line[i] == 'H' || line[i] == 'h')) {
    base = 16;
    ++i;
  } else if (i < line.size() && (line[i] == 'O' || line[i] == 'o')) {
    ++i;
  }
  bool negative = false;
  if (i < line.size() && (line[i] == '+' || line[i] == '-')) negative = line[i++] == '-';
  BigInt gathered;
  bool anyDigit = false;
  while (i < line.size() && isDigitOf(line[i], base)) {
    gathered = gathered * bigFromU64(static_cast<std::uint64_t>(base)) +
               bigFromU64(static_cast<std::uint64_t>(digitOf(line[i])));
    anyDigit = true;
    ++i;
  }
  if (bitLength(gathered) > 32) return refusedWith("");
  char suffix = 0;
  if (i < line.size() && std::string("!#%&").find(line[i]) != std::string::npos) suffix = line[i++];
  const auto magnitude = static_cast<std::int64_t>(low64(gathered));
  const std::int64_t withSign = negative ? -magnitude : magnitude;
  const std::int64_t twoToThe32 = std::int64_t{1} << 32;
  // Wraps to 32 bits as two's complement; the added 2^32 is needed because % keeps the sign of a
  // negative operand. So &H-1 gives FFFFFFFF, which reads back as -1.
  const std::int64_t bits = (withSign % twoToThe32 + twoToThe32) % twoToThe32;
  std::int64_t reading = bits >= (std::int64_t{1} << 31) ? bits - twoToThe32 : bits;
  // A pattern that fits 16 bits is read as a signed 16-bit number unless the suffix is &: &HFFFF
  // is -1, but &HFFFF& is 65535.
  if (bits <= 0xFFFF && suffix != '&') reading = bits >= 0x8000 ? bits - 0x10000 : bits;
  if (suffix == '%' && (!anyDigit || reading < -32768 || reading > 32767)) return refusedWith("Type mismatch");
  // Tests the number before wrapping, so &HFFFFFFFF& is refused although its wrapped reading would
  // be -1.
  if (suffix == '&' && (!anyDigit || withSign < -2147483648LL || withSign > 2147483647LL)) {
    return refusedWith("Type mismatch");
  }
  if (line.find_first_not_of(' ', i) != std::string::npos) return refusedWith("");
  const ReferenceSingle single = toSingleBits(
      {bigFromU64(static_cast<std::uint64_t>(reading < 0 ? -reading : reading)), 0}, reading < 0);
  return acceptedBits(single.bits);
}

// An empty or blank line is accepted as 0. The order of the checks decides the message: a type
// mismatch or an overflow is reported even when unread characters follow.
ReferenceAnswer referenceDecimal(const std::string& line) {
  std::string s;
  for (const char c : line) {
    if (c != ' ') s += c;
  }
  std::size_t i = 0;
  auto digitRun = [&s, &i] {
    const std::size_t start = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    return s.substr(start, i - start);
  };
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  const std::string integerDigits = digitRun();
  bool point = false;
  std::string fractionDigits;
  bool secondPoint = false;
  if (i < s.size() && s[i] == '.') {
    point = true;
    ++i;
    fractionDigits = digitRun();
    // A second point is taken only when no digit has been read, so ".." is accepted as 0 while
    // "1.." is refused at the end.
    if (integerDigits.empty() && fractionDigits.empty() && i < s.size() && s[i] == '.') {
      secondPoint = true;
      ++i;
    }
  }
  bool exponentLetter = false;
  bool negativeExponent = false;
  std::string exponentDigits;
  if (!secondPoint && i < s.size() && std::string("EeDd").find(s[i]) != std::string::npos) {
    exponentLetter = true;
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negativeExponent = s[i++] == '-';
    exponentDigits = digitRun();
  }
  char suffix = 0;
  if (i < s.size() && std::string("!#%&").find(s[i]) != std::string::npos) suffix = s[i++];

  const std::string allDigits = integerDigits + fractionDigits;
  if (suffix == '%' || suffix == '&') {
    if (allDigits.empty() || point || exponentLetter) return refusedWith("Type mismatch");
    const BigInt magnitude = bigFromDecimal(allDigits);
    const BigInt limit = bigFromU64(suffix == '%' ? 32767U : 2147483647U);
    // The negative side reaches one further: -32768% passes, 32768% does not.
    if (magnitude > (negative ? limit + bigFromU64(1) : limit)) return refusedWith("Type mismatch");
  }

  std::uint32_t bits = 0;
  const std::size_t firstNonzero = allDigits.find_first_not_of('0');
  if (firstNonzero != std::string::npos) {
    int exponent = 0;
    // Capping at every digit keeps the int from overflowing however long the exponent is.
    for (const char c : exponentDigits) exponent = std::min(exponent * 10 + (c - '0'), 32767);
    // The first nonzero digit stands at 10^p.
    const auto integerCount = static_cast<std::int64_t>(integerDigits.size());
    const auto place = static_cast<std::int64_t>(firstNonzero);
    // For "12.5" p is 1; for "0.05" the first nonzero digit has index 2 after one integer digit,
    // so p is -2.
    std::int64_t p = place < integerCount ? integerCount - 1 - place : -(place - integerCount + 1);
    p += negativeExponent ? -exponent : exponent;
    // Digits past the eighteenth are cut off, not rounded. The padded digits form an integer whose
    // first digit stands at 10^17, hence the scale p - 17: "12.5" becomes 125000000000000000 x
    // 10^-16.
    std::string eighteen = allDigits.substr(firstNonzero, 18);
    eighteen.resize(18, '0');
    const ReferenceSingle single = referenceRoundToSingle(negative, referenceScale(bigFromDecimal(eighteen), p - 17));
    if (single.overflow) return refusedWith("Overflow");
    bits = single.bits;
  }
  if (i != s.size()) return refusedWith("");
  return acceptedBits(bits);
}

}  // namespace

ReferenceBinary roundBinary(const ReferenceBinary& exact, bool sticky, int precision, int minExponent2) {
  if (isZero(exact.significand)) return {{}, minExponent2};
  const int length = bitLength(exact.significand);
  // The lowest kept place is set by the precision or by the exponent floor, whichever is higher;
  // the floor is what leaves subnormals fewer bits.
  const int target = std::max(exact.exponent2 + length - precision, minExponent2);
  if (target <= exact.exponent2) {
    assert(!sticky);
    return {exact.significand << (exact.exponent2 - target), target};
  }
  const int drop = target - exact.exponent2;
  BigInt kept = exact.significand >> drop;
  const bool half = testBit(exact.significand, drop - 1);
  const bool below = sticky || anyBitBelow(exact.significand, drop - 1);
  if (half && (below || testBit(kept, 0))) kept = kept + bigFromU64(1);
  // Rounding up can carry into one bit too many: with precision 3, 15 becomes 7 x 2 plus a half,
  // goes to the even 8 x 2, and is returned as 4 x 2^2.
  if (bitLength(kept) > precision) return {kept >> 1, target + 1};
  return {kept, target};
}

ReferenceBinary referencePowerOfTen(int n) {
  if (n >= 0) return normalizedTo64(roundBinary({bigPower(10, n), 0}, false, 64, kNoLowerLimit));
  const BigInt divisor = bigPower(10, -n);
  const int scale = bitLength(divisor) + 80;  // a quotient of more than 64 bits
  // The remainder must be passed on as sticky, or a quotient cut exactly at a half would be taken
  // for a tie.
  const BigDivision division = divide(bigFromU64(1) << scale, divisor);
  return roundBinary({division.quotient, -scale}, !isZero(division.remainder), 64, kNoLowerLimit);
}

ReferenceBinary referenceScale(const BigInt& mantissa, std::int64_t q) {
  // For an eighteen-digit mantissa the limits do not change the outcome: at -346 the value still
  // rounds to zero as a double, and at 314 it is still beyond the double range.
  const auto limited = static_cast<int>(std::clamp<std::int64_t>(q, -346, 314));
  ReferenceBinary x = normalizedTo64({mantissa, 0});
  const int magnitude = limited < 0 ? -limited : limited;
  // For 346 the digits are 2, 3 and 5, so the factors are 10^-2, 10^-24 and 10^-320. Their order
  // matters because each product is rounded.
  const int groups[3] = {magnitude % 8, magnitude / 8 % 8, magnitude / 64};
  const int weights[3] = {1, 8, 64};
  for (int g = 0; g < 3; ++g) {
    if (groups[g] == 0) continue;
    const int n = groups[g] * weights[g];
    const ReferenceBinary& power = cachedPower(limited < 0 ? -n : n);
    x = normalizedTo64(roundBinary({x.significand * power.significand, x.exponent2 + power.exponent2},
                                   false, 64, kNoLowerLimit));
  }
  return x;
}

// The bound is 2^1024 - 2^970, halfway between the largest double and 2^1024; a tie there counts
// as overflow. The two later roundings must stay separate, since going straight to single can give
// another result.
ReferenceSingle referenceRoundToSingle(bool negative, const ReferenceBinary& x) {
  // x >= (2^54 - 1) x 2^970 ?
  const BigInt limit = bigFromU64((std::uint64_t{1} << 54) - 1);
  const bool beyondDouble = x.exponent2 >= 970 ? (x.significand << (x.exponent2 - 970)) >= limit
                                               : x.significand >= (limit << (970 - x.exponent2));
  if (beyondDouble) return {true, 0};
  return toSingleBits(roundBinary(x, false, 53, -1074), negative);
}

ReferenceNearest referenceNearestSingle(const std::string& digits, int exponent10) {
  BigInt numerator = bigFromDecimal(digits);
  BigInt denominator = bigFromU64(1);
  if (exponent10 >= 0) {
    numerator = numerator * bigPower(10, exponent10);
  } else {
    denominator = bigPower(10, -exponent10);
  }
  // value x 2^scale with at least 24 + 45 bits, and at least 45 bits below 2^-149.
  const int scale = std::max(bitLength(denominator) - bitLength(numerator) + 24 + 45, 149 + 45);
  const BigDivision division = divide(numerator << scale, denominator);
  const BigInt& q = division.quotient;
  // Bit index of the lowest kept place: 24 significant bits, none below 2^-149.
  const int kept = std::max(bitLength(q) - 24, scale - 149);
  // The bits below the kept place decide the rounding. An exact half goes up here, not to even,
  // and is marked by nearHalfway since its distance is 0.
  const BigInt tail = q - ((q >> kept) << kept);
  const BigInt half = bigFromU64(1) << (kept - 1);
  const BigInt distance = tail >= half ? tail - half : half - tail;
  const bool nearHalfway = distance < (bigFromU64(1) << (kept - 40));
  BigInt significand = (q >> kept) + bigFromU64(tail >= half ? 1 : 0);
  int exponent2 = kept - scale;
  if (bitLength(significand) > 24) {
    significand = significand >> 1;
    ++exponent2;
  }
  // Nothing is rounded again here, as the significand already fits. For 0.1 the scale is 194 and
  // kept is 167, giving 13421773 x 2^-27, or 3DCCCCCD.
  const ReferenceSingle single = toSingleBits({significand, exponent2}, false);
  return {nearHalfway, single.overflow, single.bits};
}

ReferenceAnswer referenceParseAnswer(const std::string& line) {
  const std::size_t start = line.find_first_not_of(' ');
  if (start != std::string::npos && line[start] == '&') return referencePrefixed(line, start + 1);
  return referenceDecimal(line);
}

}  // namespace zepra::test

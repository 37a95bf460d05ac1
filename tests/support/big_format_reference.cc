#include "tests/support/big_format_reference.h"

#include <cassert>
#include <vector>

#include "calc/bit_cast.h"
#include "tests/support/big_int.h"

namespace zepra::test {
namespace {

// Keeps the first `count` digits of 0.<digits> x 10^exponent10 and adds one in
// the last kept place when `roundUp` says so, carrying into a new leading
// digit when needed. The result has no trailing zeros.
ExactDecimal keepDigits(const ExactDecimal& value, std::size_t count, bool roundUp) {
  ExactDecimal kept{value.digits.substr(0, count), value.exponent10};
  if (roundUp) {
    std::size_t position = kept.digits.size();
    while (position > 0 && kept.digits[position - 1] == '9') kept.digits[--position] = '0';
    if (position == 0) {
      kept.digits.insert(kept.digits.begin(), '1');
      ++kept.exponent10;
    } else {
      ++kept.digits[position - 1];
    }
  }
  while (kept.digits.size() > 1 && kept.digits.back() == '0') kept.digits.pop_back();
  return kept;
}

// The documented first rounding: a tail of more than one half of the last
// kept place rounds up; exactly one half or less rounds down.
ExactDecimal roundToSixteen(const ExactDecimal& exact) {
  if (exact.digits.size() <= 16) return exact;
  const std::string tail = exact.digits.substr(16);
  const bool moreThanHalf =
      tail[0] > '5' || (tail[0] == '5' && tail.find_first_not_of('0', 1) != std::string::npos);
  return keepDigits(exact, 16, moreThanHalf);
}

ExactDecimal roundToSeven(const ExactDecimal& sixteen) {
  if (sixteen.digits.size() <= 7) return sixteen;
  return keepDigits(sixteen, 7, sixteen.digits[7] >= '5');
}

}  // namespace

ExactDecimal exactDecimal(float value) {
  const auto bits = bitCast<std::uint32_t>(value);
  const std::uint32_t biased = (bits >> 23) & 0xFFU;
  std::uint64_t mantissa = bits & 0x7F'FFFFU;
  int exponent2 = -149;
  if (biased != 0) {
    mantissa += 0x80'0000U;
    exponent2 = static_cast<int>(biased) - 150;
  }
  assert(mantissa != 0);
  ExactDecimal result;
  if (exponent2 >= 0) {
    result.digits = toDecimal(bigFromU64(mantissa) << exponent2);
    result.exponent10 = static_cast<int>(result.digits.size());
  } else {
    // mantissa / 2^n = mantissa * 5^n / 10^n
    static const std::vector<BigInt> powersOfFive = [] {
      std::vector<BigInt> powers{bigFromU64(1)};
      for (int i = 1; i <= 149; ++i) powers.push_back(powers.back() * bigFromU64(5));
      return powers;
    }();
    result.digits = toDecimal(bigFromU64(mantissa) * powersOfFive[static_cast<std::size_t>(-exponent2)]);
    result.exponent10 = static_cast<int>(result.digits.size()) + exponent2;
  }
  while (result.digits.back() == '0') result.digits.pop_back();
  return result;
}

ReferenceDigits referenceSixteenDigits(float value) {
  ExactDecimal sixteen = roundToSixteen(exactDecimal(value));
  sixteen.digits.resize(16, '0');
  return {std::stoull(sixteen.digits), sixteen.exponent10};
}

std::string referenceFormatSingle(float value) {
  const bool negative = bitCast<std::uint32_t>(value) >> 31 != 0;
  if (value == 0.0F) return " 0";
  const std::string sign = negative ? "-" : " ";
  const ExactDecimal shown = roundToSeven(roundToSixteen(exactDecimal(value)));
  // The value is 0.<digits> x 10^point: `point` counts the places from the
  // decimal point to just after the first digit (negative: zeros after the point).
  const std::string& digits = shown.digits;
  const int count = static_cast<int>(digits.size());
  const int point = shown.exponent10;
  const bool lastWithinSevenAfterPoint = count - point <= 7;
  const bool firstWithinSevenBeforePoint = point <= 7;
  // Built by appending to one string (GCC 12 at -O3 warns, wrongly, of an
  // overlapping copy in `"." + std::string(...)`).
  std::string text = sign;
  if (lastWithinSevenAfterPoint && firstWithinSevenBeforePoint) {
    if (point <= 0) {
      text += '.';
      text.append(static_cast<std::size_t>(-point), '0');
      text += digits;
    } else if (point < count) {
      text.append(digits, 0, static_cast<std::size_t>(point));
      text += '.';
      text.append(digits, static_cast<std::size_t>(point));
    } else {
      text += digits;
      text.append(static_cast<std::size_t>(point - count), '0');
    }
    return text;
  }
  text += digits.front();
  if (count > 1) {
    text += '.';
    text.append(digits, 1);
  }
  const int exponent = point - 1;
  text += exponent < 0 ? "E-" : "E+";
  const std::string magnitude = std::to_string(exponent < 0 ? -exponent : exponent);
  if (magnitude.size() < 2) text += '0';
  text += magnitude;
  return text;
}

}  // namespace zepra::test

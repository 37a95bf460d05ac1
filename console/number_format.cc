#include "console/number_format.h"

#include <array>
#include <bit>
#include <cstdint>
#include <string>

#include "calc/bit_cast.h"
#include "calc/wide_integer.h"

namespace zepra {
namespace {

constexpr std::uint64_t kTenPow15 = 1'000'000'000'000'000ULL;
constexpr std::uint64_t kTenPow16 = 10'000'000'000'000'000ULL;
constexpr std::uint64_t kTenPow19 = 10'000'000'000'000'000'000ULL;

// 10^0 ... 10^38 exactly; 10^38 < 2^128.
constexpr std::array<Uint128, 39> kPowersOfTen = [] {
  std::array<Uint128, 39> powers{};
  Uint128 power = 1;
  for (auto& entry : powers) {
    entry = power;
    power *= 10;
  }
  return powers;
}();

// Sixteen digits from an integral magnitude below 2^128.
SixteenDigits digitsOfInteger(Uint128 magnitude) {
  int digitCount = 1;
  while (digitCount < 39 && magnitude >= kPowersOfTen[static_cast<std::size_t>(digitCount)]) {
    ++digitCount;
  }
  if (digitCount <= 16) {
    const auto scale =
        static_cast<std::uint64_t>(kPowersOfTen[static_cast<std::size_t>(16 - digitCount)]);
    return {static_cast<std::uint64_t>(magnitude) * scale, digitCount};
  }
  const Uint128 divisor = kPowersOfTen[static_cast<std::size_t>(digitCount - 16)];
  auto digits = static_cast<std::uint64_t>(magnitude / divisor);
  const Uint128 remainder = magnitude % divisor;
  if (2 * remainder > divisor) ++digits;  // exactly one half rounds down
  if (digits == kTenPow16) return {kTenPow15, digitCount + 1};
  return {digits, digitCount};
}

struct Quotient {
  std::uint64_t floor;
  bool roundsUp;  // the remainder is more than one half
};

// mantissa * 10^tenPower / 2^twoPower for 1 <= twoPower <= 149 and
// 0 <= tenPower <= 62; the product stays below 2^232, and for the exponents
// the digit search tries the quotient stays below 10^17, within 64 bits.
Quotient scaledQuotient(std::uint64_t mantissa, int tenPower, int twoPower) {
  WideUnsigned<4> product{{mantissa, 0, 0, 0}};
  int remaining = tenPower;
  while (remaining >= 19) {
    multiplySmall(product, kTenPow19);
    remaining -= 19;
  }
  multiplySmall(product,
                static_cast<std::uint64_t>(kPowersOfTen[static_cast<std::size_t>(remaining)]));
  return {bitsFrom(product, twoPower),
          bitAt(product, twoPower - 1) && anyBitBelow(product, twoPower - 1)};
}

// Sixteen digits of mantissa / 2^twoPower, twoPower >= 1, mantissa < 2^24.
// Such a magnitude lies below 2^24, so its decimal exponent is at most 8.
SixteenDigits digitsOfFraction(std::uint64_t mantissa, int twoPower) {
  // Estimate the decimal exponent from the bit length, then correct it:
  // 10^(E-1) <= magnitude < 10^E exactly when the quotient has 16 digits.
  const int bitLength = 64 - std::countl_zero(mantissa) - twoPower;  // 2^(bitLength-1) <= magnitude
  // floor((bitLength - 1) * log10(2)) + 1, with log10(2) ~ 78913 / 2^18.
  int exponent10 = ((bitLength - 1) * 78913 >> 18) + 1;
  for (;;) {
    const Quotient quotient = scaledQuotient(mantissa, 16 - exponent10, twoPower);
    if (quotient.floor < kTenPow15) {
      --exponent10;
    } else if (quotient.floor >= kTenPow16) {
      ++exponent10;
    } else {
      const std::uint64_t digits = quotient.floor + (quotient.roundsUp ? 1 : 0);
      if (digits == kTenPow16) return {kTenPow15, exponent10 + 1};  // carried into a new digit
      return {digits, exponent10};
    }
  }
}

}  // namespace

SixteenDigits sixteenDigits(float value) {
  const auto bits = bitCast<std::uint32_t>(value);
  const std::uint32_t biasedExponent = (bits >> 23) & 0xFFU;
  std::uint64_t mantissa = bits & 0x7F'FFFFU;
  int exponent2 = -149;  // magnitude = mantissa * 2^exponent2
  if (biasedExponent != 0) {
    mantissa |= 0x80'0000U;
    exponent2 = static_cast<int>(biasedExponent) - 150;
  }
  const int trailingZeros = std::countr_zero(mantissa);
  mantissa >>= trailingZeros;
  exponent2 += trailingZeros;
  if (exponent2 >= 0) return digitsOfInteger(static_cast<Uint128>(mantissa) << exponent2);
  return digitsOfFraction(mantissa, -exponent2);
}

std::string formatSingle(float value) {
  const bool negative = (bitCast<std::uint32_t>(value) >> 31) != 0 && value != 0.0F;
  std::string text(1, negative ? '-' : ' ');
  if (value != value) return " NaN";
  if (value - value != 0.0F) return negative ? "-Inf" : " Inf";

  // The value is digits x 10^(exponent10 - digitCount) from here on.
  std::uint64_t digits = 0;
  int digitCount = 1;
  int exponent10 = 1;
  if (value != 0.0F) {
    const SixteenDigits exact = sixteenDigits(value);
    exponent10 = exact.exponent10;
    digits = exact.digits / 1'000'000'000U;
    if (exact.digits % 1'000'000'000U >= 500'000'000U) ++digits;
    if (digits == 10'000'000U) {
      digits = 1'000'000U;
      ++exponent10;
    }
    digitCount = 7;
    while (digits % 10 == 0) {
      digits /= 10;
      --digitCount;
    }
  }
  const std::string digitText = std::to_string(digits);
  const int n = digitCount;
  const int e = exponent10 - digitCount;  // value = digits x 10^e

  if (e >= -7 && n + e <= 7) {
    if (n + e <= 0) {
      text += '.';
      text.append(static_cast<std::size_t>(-(n + e)), '0');
      text += digitText;
    } else if (n + e < n) {
      text.append(digitText, 0, static_cast<std::size_t>(n + e));
      text += '.';
      text.append(digitText, static_cast<std::size_t>(n + e));
    } else {
      text += digitText;
      text.append(static_cast<std::size_t>(e), '0');
    }
    return text;
  }
  text += digitText[0];
  if (n > 1) {
    text += '.';
    text.append(digitText, 1);
  }
  const int shownExponent = e + n - 1;
  text += shownExponent < 0 ? "E-" : "E+";
  const int exponentMagnitude = shownExponent < 0 ? -shownExponent : shownExponent;
  if (exponentMagnitude < 10) text += '0';
  text += std::to_string(exponentMagnitude);
  return text;
}

}  // namespace zepra

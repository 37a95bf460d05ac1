#pragma once
// Exact unsigned integers wider than 64 bits, and rounding a shifted integer:
// the integer tools shared by the software extended format, the answer
// parser and the number format. Everything here is constexpr and exact.

#include <array>
#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>

namespace zepra {

// GCC and Clang provide a 128-bit integer on every 64-bit target.
__extension__ typedef unsigned __int128 Uint128;

// v / 2^shift rounded to the nearest integer, a tie going to the even one,
// for any shift >= 0: shift 0 gives v; a shift of the full width gives 1 when
// v is above 2^(width - 1), else 0; a wider shift gives 0. The result never
// wraps.
template <class Unsigned>
requires std::same_as<Unsigned, std::uint64_t> || std::same_as<Unsigned, Uint128>
constexpr Unsigned shiftRightNearestEven(Unsigned v, int shift) {
  constexpr int kWidth = static_cast<int>(8 * sizeof(Unsigned));
  if (shift == 0) return v;
  if (shift > kWidth) return 0;  // v < 2^width, below one half of 2^shift
  Unsigned kept = shift == kWidth ? 0 : v >> shift;
  const Unsigned rest = shift == kWidth ? v : v & ((Unsigned{1} << shift) - 1);
  const Unsigned half = Unsigned{1} << (shift - 1);
  if (rest > half || (rest == half && (kept & 1U) != 0)) ++kept;
  return kept;
}

// a * b in full, as two 64-bit halves, from four 32 x 32 -> 64 bit products:
// for processors without a 64 x 64 -> 128 bit multiplication (WebAssembly),
// where a 128-bit product is a library call.
struct WideProduct {
  std::uint64_t hi;
  std::uint64_t lo;
};
constexpr WideProduct multiplyWideByPieces(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t a0 = a & 0xFFFFFFFF;
  const std::uint64_t a1 = a >> 32;
  const std::uint64_t b0 = b & 0xFFFFFFFF;
  const std::uint64_t b1 = b >> 32;
  const std::uint64_t p00 = a0 * b0;
  const std::uint64_t p01 = a0 * b1;
  const std::uint64_t p10 = a1 * b0;
  const std::uint64_t p11 = a1 * b1;
  const std::uint64_t middle = (p00 >> 32) + (p01 & 0xFFFFFFFF) + (p10 & 0xFFFFFFFF);
  return {p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32), (middle << 32) | (p00 & 0xFFFFFFFF)};
}

// a * b in full through the compiler's 128-bit integer: one instruction or
// two where the processor multiplies 64 x 64 -> 128 (x86-64, aarch64).
constexpr WideProduct multiplyWideByUint128(std::uint64_t a, std::uint64_t b) {
  const Uint128 p = Uint128{a} * b;
  return {static_cast<std::uint64_t>(p >> 64), static_cast<std::uint64_t>(p)};
}

// hi:lo / divisor, for hi < divisor and a divisor with its top bit set: the
// 64-bit quotient and the remainder, by long division in 32-bit digits with
// the processor's 64 / 64 division (Knuth's algorithm D; each estimated
// digit is at most 2 too large and is corrected). For processors without a
// 128 / 64 division, where a 128-bit quotient is a library call.
struct QuotientRemainder {
  std::uint64_t quotient;
  std::uint64_t remainder;
};
constexpr QuotientRemainder divideWideByDigits(std::uint64_t hi, std::uint64_t lo,
                                               std::uint64_t divisor) {
  constexpr std::uint64_t kBase = std::uint64_t{1} << 32;
  const std::uint64_t divisorHigh = divisor >> 32;
  const std::uint64_t divisorLow = divisor & 0xFFFFFFFF;
  const std::uint64_t loHigh = lo >> 32;
  const std::uint64_t loLow = lo & 0xFFFFFFFF;
  // One digit of the quotient of top:next by the divisor, top < divisor;
  // rest is what is left of top:next.
  auto digit = [&](std::uint64_t top, std::uint64_t next, std::uint64_t& rest) {
    std::uint64_t q = top / divisorHigh;
    std::uint64_t r = top - q * divisorHigh;
    while (q >= kBase || q * divisorLow > ((r << 32) | next)) {
      --q;
      r += divisorHigh;
      if (r >= kBase) break;
    }
    rest = (top << 32) + next - q * divisor;  // below the divisor, modulo 2^64
    return q;
  };
  std::uint64_t middle = 0;
  const std::uint64_t q1 = digit(hi, loHigh, middle);
  std::uint64_t remainder = 0;
  const std::uint64_t q0 = digit(middle, loLow, remainder);
  return {(q1 << 32) | q0, remainder};
}

// An unsigned integer of kLimbs x 64 bits, lowest limb first. Operations that
// would exceed the width wrap silently: callers size it for their largest value.
template <std::size_t kLimbs>
struct WideUnsigned {
  std::array<std::uint64_t, kLimbs> limb{};
};

// value x factor, the carry out of the top limb dropped.
template <std::size_t kLimbs>
constexpr void multiplySmall(WideUnsigned<kLimbs>& value, std::uint64_t factor) {
  std::uint64_t carry = 0;
  for (auto& word : value.limb) {
    const Uint128 product = static_cast<Uint128>(word) * factor + carry;
    word = static_cast<std::uint64_t>(product);
    carry = static_cast<std::uint64_t>(product >> 64);
  }
}

// value x 2, the top bit dropped.
template <std::size_t kLimbs>
constexpr void doubleValue(WideUnsigned<kLimbs>& value) {
  std::uint64_t carry = 0;
  for (auto& word : value.limb) {
    const std::uint64_t next = word >> 63;
    word = (word << 1) | carry;
    carry = next;
  }
}

// a - b; precondition: b <= a.
template <std::size_t kLimbs>
constexpr void subtract(WideUnsigned<kLimbs>& a, const WideUnsigned<kLimbs>& b) {
  std::uint64_t borrow = 0;
  for (std::size_t i = 0; i < kLimbs; ++i) {
    const std::uint64_t difference = a.limb[i] - b.limb[i] - borrow;
    borrow = a.limb[i] < b.limb[i] || (a.limb[i] == b.limb[i] && borrow != 0) ? 1 : 0;
    a.limb[i] = difference;
  }
}

template <std::size_t kLimbs>
constexpr bool lessThan(const WideUnsigned<kLimbs>& a, const WideUnsigned<kLimbs>& b) {
  for (std::size_t i = kLimbs; i-- > 0;) {
    if (a.limb[i] != b.limb[i]) return a.limb[i] < b.limb[i];
  }
  return false;
}

// The number of bits up to the highest one set; 0 for zero.
template <std::size_t kLimbs>
constexpr int bitLength(const WideUnsigned<kLimbs>& value) {
  for (std::size_t i = kLimbs; i-- > 0;) {
    if (value.limb[i] != 0) return static_cast<int>(i) * 64 + 64 - std::countl_zero(value.limb[i]);
  }
  return 0;
}

// The value 2^bit; precondition: 0 <= bit < kLimbs x 64.
template <std::size_t kLimbs>
constexpr WideUnsigned<kLimbs> powerOfTwo(int bit) {
  WideUnsigned<kLimbs> value;
  value.limb[static_cast<std::size_t>(bit / 64)] = std::uint64_t{1} << (bit % 64);
  return value;
}

// Bit `bit` of value (bit 0 the lowest); precondition: 0 <= bit < kLimbs x 64.
template <std::size_t kLimbs>
constexpr bool bitAt(const WideUnsigned<kLimbs>& value, int bit) {
  return ((value.limb[static_cast<std::size_t>(bit / 64)] >> (bit % 64)) & 1U) != 0;
}

// Whether any of the bits 0 .. bitCount - 1 is set; false for bitCount 0.
// Precondition: 0 <= bitCount <= kLimbs x 64.
template <std::size_t kLimbs>
constexpr bool anyBitBelow(const WideUnsigned<kLimbs>& value, int bitCount) {
  for (int word = 0; word < bitCount / 64; ++word) {
    if (value.limb[static_cast<std::size_t>(word)] != 0) return true;
  }
  const int rest = bitCount % 64;
  return rest != 0 && (value.limb[static_cast<std::size_t>(bitCount / 64)] &
                       ((std::uint64_t{1} << rest) - 1)) != 0;
}

// The low 64 bits of floor(value / 2^shift); precondition: 0 <= shift < kLimbs x 64.
template <std::size_t kLimbs>
constexpr std::uint64_t bitsFrom(const WideUnsigned<kLimbs>& value, int shift) {
  const auto word = static_cast<std::size_t>(shift / 64);
  const int bit = shift % 64;
  std::uint64_t low = value.limb[word] >> bit;
  if (bit != 0 && word + 1 < kLimbs) low |= value.limb[word + 1] << (64 - bit);
  return low;
}

// value / 2^shift rounded to the nearest integer, a tie going to the even one.
// Precondition: 1 <= shift < kLimbs x 64 and value < 2^(shift + 64), so that
// the result is at most 2^64.
template <std::size_t kLimbs>
constexpr Uint128 shiftRightNearestEven(const WideUnsigned<kLimbs>& value, int shift) {
  const std::uint64_t kept = bitsFrom(value, shift);
  const bool roundUp =
      bitAt(value, shift - 1) && (anyBitBelow(value, shift - 1) || (kept & 1U) != 0);
  return Uint128{kept} + (roundUp ? 1U : 0U);
}

}  // namespace zepra

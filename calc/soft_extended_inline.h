#pragma once
// The operations of soft_extended.h, inline: a hot loop (the turn search)
// then keeps its values in registers and leaves out what it does not use.
// Only the rare roundings (subnormal results, overflows) are calls into
// soft_extended.cc.

#include <algorithm>
#include <bit>
#include <cstdint>

#include "calc/wide_integer.h"

namespace zepra::soft {
namespace detail {

constexpr std::uint16_t kSignBit = 0x8000;
constexpr std::uint16_t kExponentMask = 0x7FFF;
constexpr int kExponentBias = 16383;
constexpr int kMaxExponentField = 0x7FFF;     // infinities and NaNs
constexpr std::uint64_t kLeadingBit = std::uint64_t{1} << 63;
constexpr std::uint64_t kDefaultNanSignificand = 0xC000000000000000;

// The two binary formats that results are rounded to: p significant bits,
// exponents of the leading bit from minExponent (smallest normal) to
// maxExponent.
struct Precision {
  int bits;
  int minExponent;
  int maxExponent;
};
constexpr Precision kExtended{64, -16382, 16383};
constexpr Precision kSingle{24, -126, 127};

enum class Kind : std::uint8_t { zero, finite, infinity, notNumber };

// A decoded operand: for Kind::finite its value is
// (-1)^negative * significand * 2^exponent (significand not zero, not
// necessarily normalized: subnormals have fewer than 64 bits).
struct Unpacked {
  Kind kind;
  bool negative;
  std::uint64_t significand;
  int exponent;
};

inline Unpacked unpack(Float80 x) {
  const bool negative = (x.signExponent & kSignBit) != 0;
  const int field = x.signExponent & kExponentMask;
  const std::uint64_t m = x.significand;
  if (field == kMaxExponentField) {
    return {m == kLeadingBit ? Kind::infinity : Kind::notNumber, negative, m, 0};
  }
  if (field == 0) {
    if (m == 0) return {Kind::zero, negative, 0, 0};
    // Subnormals and pseudo-subnormals share the scale of exponent field 1.
    return {Kind::finite, negative, m, 1 - kExponentBias - 63};
  }
  if ((m & kLeadingBit) == 0) return {Kind::notNumber, negative, m, 0};  // unnormal
  return {Kind::finite, negative, m, field - kExponentBias - 63};
}

inline Float80 pack(bool negative, int field, std::uint64_t significand) {
  const auto sign = static_cast<std::uint16_t>(negative ? kSignBit : 0);
  return {significand, static_cast<std::uint16_t>(sign | static_cast<std::uint16_t>(field))};
}

inline Float80 signedZero(bool negative) { return pack(negative, 0, 0); }
inline Float80 infinity(bool negative) { return pack(negative, kMaxExponentField, kLeadingBit); }
inline Float80 defaultNan() { return pack(true, kMaxExponentField, kDefaultNanSignificand); }

inline Result invalidResult() { return {defaultNan(), kInvalid}; }

inline int bitLength(Uint128 m) {
  const auto high = static_cast<std::uint64_t>(m >> 64);
  if (high != 0) return 128 - std::countl_zero(high);
  return 64 - std::countl_zero(static_cast<std::uint64_t>(m));
}

// m shifted right by `shift` bits, with every bit shifted out ORed into bit 0
// ("jamming"). Rounding the jammed value at a position at least two bits above
// bit 0 gives the same result as rounding the exact value: the jammed bit keeps
// it off every halfway point and on the same side of it.
inline Uint128 shiftRightJam(Uint128 m, int shift) {
  if (shift <= 0) return m;
  if (shift >= 128) return m != 0 ? 1 : 0;
  const Uint128 lost = m & ((Uint128{1} << shift) - 1);
  return (m >> shift) | (lost != 0 ? 1 : 0);
}

// A value rounded to a Precision: significand * 2^quantumExponent, with
// significand < 2^bits; below 2^(bits - 1) only for subnormals and zero.
struct Rounded {
  std::uint64_t significand;
  int quantumExponent;
  bool overflow;
};

// Rounds m * 2^exponent (m not zero, possibly jammed below the rounding
// position) to nearest-even at precision p.
inline Rounded roundTo(Uint128 m, int exponent, Precision p) {
  const int leadingExponent = exponent + bitLength(m) - 1;
  int quantumExponent = std::max(leadingExponent, p.minExponent) - (p.bits - 1);
  const int shift = quantumExponent - exponent;
  // shift <= 0 is exact: fewer significant bits than p.
  Uint128 kept = shift <= 0 ? m << -shift : shiftRightNearestEven(m, shift);
  if (kept == Uint128{1} << p.bits) {
    kept >>= 1;
    ++quantumExponent;
  }
  const bool overflow = quantumExponent + p.bits - 1 > p.maxExponent;
  return {static_cast<std::uint64_t>(kept), quantumExponent, overflow};
}

Result roundToExtendedEdge(bool negative, Uint128 m, int exponent);  // soft_extended.cc

// The extended result nearest to (-1)^negative * m * 2^exponent.
inline Result roundToExtended(bool negative, Uint128 m, int exponent) {
  if (m == 0) return {signedZero(negative), kNoFault};
  // The common case first: a normal result, the top 64 bits of m rounded by
  // the rest (exact where m has no more than 64 bits).
  const int length = bitLength(m);
  int leadingExponent = exponent + length - 1;
  if (leadingExponent >= kExtended.minExponent && leadingExponent <= kExtended.maxExponent) {
    if (length <= 64) {
      const auto exact = static_cast<std::uint64_t>(m) << (64 - length);
      return {pack(negative, leadingExponent + kExponentBias, exact), kNoFault};
    }
    // The leading bit moved up to bit 127: the high half is kept, the low
    // half rounds it.
    const Uint128 top = m << (128 - length);
    auto kept = static_cast<std::uint64_t>(top >> 64);
    const auto rest = static_cast<std::uint64_t>(top);
    constexpr std::uint64_t kHalf = kLeadingBit;
    if (rest < kHalf || (rest == kHalf && (kept & 1) == 0) || ++kept != 0) {
      return {pack(negative, leadingExponent + kExponentBias, kept), kNoFault};
    }
    if (++leadingExponent > kExtended.maxExponent) return {infinity(negative), kOverflow};
    return {pack(negative, leadingExponent + kExponentBias, kLeadingBit), kNoFault};
  }
  return roundToExtendedEdge(negative, m, exponent);
}

inline bool isArithmeticOperand(const Unpacked& u) {
  return u.kind == Kind::zero || u.kind == Kind::finite;
}

inline Result addUnpacked(const Unpacked& a, const Unpacked& b) {
  if (!isArithmeticOperand(a) || !isArithmeticOperand(b)) return invalidResult();
  if (a.kind == Kind::zero && b.kind == Kind::zero) {
    return {signedZero(a.negative && b.negative), kNoFault};
  }
  if (b.kind == Kind::zero) return roundToExtended(a.negative, a.significand, a.exponent);
  if (a.kind == Kind::zero) return roundToExtended(b.negative, b.significand, b.exponent);

  // Both significands are placed at bit 126 of a 128-bit word (one bit of
  // room for the carry) with 62 or more bits below them, so an alignment shift
  // of up to 62 loses nothing; beyond that the sum keeps its leading bit at
  // 125 or above and the jammed bit stays far below the rounding position.
  const int lengthA = bitLength(a.significand);
  const int lengthB = bitLength(b.significand);
  Uint128 wideA = Uint128{a.significand} << (127 - lengthA);
  Uint128 wideB = Uint128{b.significand} << (127 - lengthB);
  int exponentA = a.exponent - (127 - lengthA);
  int exponentB = b.exponent - (127 - lengthB);
  bool negative = a.negative;  // the sign of the larger magnitude
  if (exponentA < exponentB || (exponentA == exponentB && wideA < wideB)) {
    std::swap(wideA, wideB);
    std::swap(exponentA, exponentB);
    negative = b.negative;
  }
  const bool sameSign = a.negative == b.negative;
  wideB = shiftRightJam(wideB, exponentA - exponentB);
  if (sameSign) return roundToExtended(negative, wideA + wideB, exponentA);
  if (wideA == wideB) return {signedZero(false), kNoFault};
  return roundToExtended(negative, wideA - wideB, exponentA);
}

}  // namespace detail

inline Float80 fromSingle(float x) {
  using namespace detail;
  const auto bits = std::bit_cast<std::uint32_t>(x);
  const bool negative = (bits >> 31) != 0;
  const int field = static_cast<int>((bits >> 23) & 0xFF);
  const std::uint32_t fraction = bits & 0x7FFFFF;
  if (field == 0xFF) {
    return pack(negative, kMaxExponentField, kLeadingBit | (std::uint64_t{fraction} << 40));
  }
  if (field == 0 && fraction == 0) return signedZero(negative);
  // Value: m * 2^(field - 150) with m of 24 bits, or fraction * 2^-149; its
  // leading bit moves up to bit 63, and every single is a normal extended.
  const std::uint64_t m = field == 0 ? fraction : (fraction | 0x800000u);
  const int exponent = field == 0 ? -149 : field - 150;
  const int shift = std::countl_zero(m);
  return pack(negative, exponent + 63 - shift + kExponentBias, m << shift);
}

inline Result add(Float80 a, Float80 b) {
  using namespace detail;
  return addUnpacked(unpack(a), unpack(b));
}

inline Result sub(Float80 a, Float80 b) {
  using namespace detail;
  Unpacked negatedB = unpack(b);
  negatedB.negative = !negatedB.negative;
  return addUnpacked(unpack(a), negatedB);
}

inline Result mul(Float80 a, Float80 b) {
  using namespace detail;
  const Unpacked ua = unpack(a);
  const Unpacked ub = unpack(b);
  if (!isArithmeticOperand(ua) || !isArithmeticOperand(ub)) return invalidResult();
  const bool negative = ua.negative != ub.negative;
  if (ua.kind == Kind::zero || ub.kind == Kind::zero) return {signedZero(negative), kNoFault};
  // The product of two 64-bit significands is exact in 128 bits.
  const Uint128 product = Uint128{ua.significand} * ub.significand;
  return roundToExtended(negative, product, ua.exponent + ub.exponent);
}

inline Result div(Float80 a, Float80 b) {
  using namespace detail;
  const Unpacked ua = unpack(a);
  const Unpacked ub = unpack(b);
  if (!isArithmeticOperand(ua) || !isArithmeticOperand(ub)) return invalidResult();
  const bool negative = ua.negative != ub.negative;
  if (ub.kind == Kind::zero) {
    if (ua.kind == Kind::zero) return invalidResult();
    return {infinity(negative), kDivisionByZero};
  }
  if (ua.kind == Kind::zero) return {signedZero(negative), kNoFault};

  // With both significands normalized to bit 63, the dividend placed at bit
  // 126 gives a first quotient digit q1 in (2^62, 2^64); one more 64-bit digit
  // q2 from the remainder makes a quotient of 127 or 128 bits, and the final
  // remainder is jammed into bit 0.
  const int shiftA = std::countl_zero(ua.significand);
  const int shiftB = std::countl_zero(ub.significand);
  const std::uint64_t divisor = ub.significand << shiftB;
  const Uint128 dividend = Uint128{ua.significand << shiftA} << 63;
  const Uint128 q1 = dividend / divisor;
  const Uint128 r1 = dividend % divisor;
  const Uint128 q2 = (r1 << 64) / divisor;
  const Uint128 r2 = (r1 << 64) % divisor;
  const Uint128 quotient = (q1 << 64) | q2 | (r2 != 0 ? 1 : 0);
  const int exponent = (ua.exponent - shiftA) - (ub.exponent - shiftB) - 127;
  return roundToExtended(negative, quotient, exponent);
}

inline SingleResult toSingle(Float80 x) {
  using namespace detail;
  const Unpacked u = unpack(x);
  const std::uint32_t sign = u.negative ? 0x80000000u : 0;
  switch (u.kind) {
    case Kind::zero:
      return {std::bit_cast<float>(sign), false};
    case Kind::infinity:
      return {std::bit_cast<float>(sign | 0x7F800000u), false};
    case Kind::notNumber:
      return {std::bit_cast<float>(sign | 0x7FC00000u), false};
    case Kind::finite:
      break;
  }
  // The common case first: a normal extended whose single is normal, its top
  // 24 bits rounded by the other 40.
  const int leadingExponent = u.exponent + 63;
  if ((u.significand & kLeadingBit) != 0 && leadingExponent >= kSingle.minExponent &&
      leadingExponent <= kSingle.maxExponent) {
    int fieldExponent = leadingExponent;
    std::uint64_t significand = shiftRightNearestEven(u.significand, 40);
    if (significand == (std::uint64_t{1} << 24)) {
      significand >>= 1;
      ++fieldExponent;
      if (fieldExponent > kSingle.maxExponent) {
        return {std::bit_cast<float>(sign | 0x7F800000u), true};
      }
    }
    const auto field = static_cast<std::uint32_t>(fieldExponent + 127);
    return {std::bit_cast<float>(sign | (field << 23) |
                                 (static_cast<std::uint32_t>(significand) & 0x7FFFFFu)),
            false};
  }
  const Rounded r = roundTo(u.significand, u.exponent, kSingle);
  if (r.overflow) return {std::bit_cast<float>(sign | 0x7F800000u), true};
  // A normal result has significand in [2^23, 2^24): its exponent field is
  // quantumExponent + 23 + 127, and the leading bit is implicit. A subnormal
  // has quantumExponent -149 and exponent field 0; one that rounded up to
  // 2^23 lands exactly on the smallest normal by the same formula.
  std::uint32_t bits = sign;
  if (r.significand >= 0x800000u) {
    const auto field = static_cast<std::uint32_t>(r.quantumExponent + 150);
    bits |= (field << 23) | (static_cast<std::uint32_t>(r.significand) & 0x7FFFFFu);
  } else {
    bits |= static_cast<std::uint32_t>(r.significand);
  }
  return {std::bit_cast<float>(bits), false};
}

inline Float80 floorWhole(Float80 x) {
  using namespace detail;
  const Unpacked u = unpack(x);
  if (u.kind != Kind::finite || u.exponent >= 0) return x;  // already whole
  const int fractionBits = -u.exponent;
  if (fractionBits >= 64 || (u.significand >> fractionBits) == 0) {
    // 0 < |x| < 1
    return u.negative ? pack(true, kExponentBias, kLeadingBit) : signedZero(false);
  }
  // |x| >= 1, so x is normal with its leading bit at 63.
  const std::uint64_t fractionMask = (std::uint64_t{1} << fractionBits) - 1;
  const std::uint64_t whole = u.significand & ~fractionMask;
  if (whole == u.significand || !u.negative) return pack(u.negative, x.signExponent & kExponentMask, whole);
  // Negative with a fraction: one more in magnitude, which may carry out.
  const Uint128 next = Uint128{whole} + (Uint128{1} << fractionBits);
  return roundToExtended(true, next, u.exponent).value;  // exact
}

inline WholeResult roundToWhole(Float80 x) {
  using namespace detail;
  constexpr WholeResult kInvalidWhole{-32768, true};
  const Unpacked u = unpack(x);
  if (u.kind == Kind::zero) return {0, false};
  if (u.kind != Kind::finite) return kInvalidWhole;
  // |x| >= 2^16 is out of range whatever the rounding; below it the value has
  // at least 48 fraction bits, so the shift below is positive.
  if (u.exponent + bitLength(u.significand) - 1 >= 16) return kInvalidWhole;
  const int shift = -u.exponent;
  const std::uint64_t magnitude = shiftRightNearestEven(u.significand, shift);
  if (magnitude > (u.negative ? 32768u : 32767u)) return kInvalidWhole;
  const auto signedValue =
      u.negative ? -static_cast<std::int32_t>(magnitude) : static_cast<std::int32_t>(magnitude);
  return {static_cast<std::int16_t>(signedValue), false};
}

}  // namespace zepra::soft

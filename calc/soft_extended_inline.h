#pragma once
// The operations of soft_extended.h, inline: a hot loop (the turn search)
// then keeps its values in registers and leaves out what it does not use.
// Each arithmetic operation has a fast path for normal operands and a normal
// result (all a coil search meets), written with 64-bit words only; the rest
// (zeros, subnormals, infinities, non-numbers, overflows, far alignments) is
// a call into soft_extended.cc, to the general form that serves any operand.

#include <algorithm>
#include <bit>
#include <cstdint>

#include "calc/bit_cast.h"
#include "calc/wide_integer.h"
#include "soft_wide.h"  // calc/processor/<processor>/, as the build picks

namespace zepra::soft {
namespace detail {

constexpr std::uint16_t kSignBit = 0x8000;
constexpr std::uint16_t kExponentMask = 0x7FFF;
constexpr int kExponentBias = 16383;
constexpr int kMaxExponentField = 0x7FFF;  // infinities and NaNs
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

// The general forms, for every operand and result, out of line in
// soft_extended.cc: the path of the rare operands and results (zeros,
// subnormals, infinities, non-numbers, alignments beyond 63 bits, results
// outside the normal range) and the reference of the fast paths below,
// which give the same result wherever they apply.
Result addGeneral(Float80 a, Float80 b);
Result mulGeneral(Float80 a, Float80 b);
Result divGeneral(Float80 a, Float80 b);
SingleResult toSingleGeneral(Float80 x);

// The fast paths take normal operands only (exponent field 1 to 32766, with
// the leading bit set, which Float80Fields implies: every widened single is
// one) and give a normal result, or leave the operation to its general form
// (returning false). A
// normal value is significand * 2^(field - 16446).
constexpr unsigned kLargestNormalField = 32766;

[[gnu::always_inline]] inline bool isNormal(Float80Fields x) {
  return static_cast<unsigned>(x.field) - 1 < kLargestNormalField;
}

// hi:rest rounded to the 64 bits of hi by rest (nearest, ties to even), the
// exponent field carried where hi rounds up to 2^64.
[[gnu::always_inline]] inline Float80Fields roundedByRest(bool negative, std::uint64_t hi,
                                                          std::uint64_t rest, int field) {
  if (rest > kLeadingBit || (rest == kLeadingBit && (hi & 1) != 0)) {
    if (++hi == 0) return {kLeadingBit, field + 1, negative};
  }
  return {hi, field, negative};
}

// Whether a result of the fast paths is normal (its field in range).
[[gnu::always_inline]] inline bool kept(Float80Fields r, Float80Fields& out) {
  out = r;
  return isNormal(r);
}

// a + b.
[[gnu::always_inline]] inline bool addNormal(Float80Fields a, Float80Fields b, Float80Fields& out) {
  // The larger magnitude first: it gives the sign and the exponent.
  if (a.field < b.field || (a.field == b.field && a.significand < b.significand)) {
    std::swap(a, b);
  }
  const int distance = a.field - b.field;
  if (distance > 63) return false;
  // b aligned to a: its kept bits, and below them the bits shifted out
  // (exact: 64 + 64 bits hold b for any distance up to 63).
  const std::uint64_t alignedB = b.significand >> distance;
  const std::uint64_t belowB = (b.significand << (63 - distance)) << 1;
  if (a.negative == b.negative) {
    std::uint64_t hi = a.significand + alignedB;
    std::uint64_t rest = belowB;
    if (hi < a.significand) {  // carried out: one bit to the right, jammed
      rest = (hi << 63) | (rest >> 1) | (rest & 1);
      hi = (hi >> 1) | kLeadingBit;
      return kept(roundedByRest(a.negative, hi, rest, a.field + 1), out);
    }
    return kept(roundedByRest(a.negative, hi, rest, a.field), out);
  }
  // a - b as hi:rest = significandA:0 - alignedB:belowB, exact.
  std::uint64_t rest = 0 - belowB;
  std::uint64_t hi = a.significand - alignedB - (belowB != 0 ? 1 : 0);
  int field = a.field;
  if (hi == 0) {
    if (rest == 0) {  // a = -b exactly: +0, left to the slow form
      return false;
    }
    hi = rest;  // a distance of 1 leaves at most half a unit of a
    rest = 0;
    field -= 64;
  }
  const int shift = std::countl_zero(hi);
  if (shift != 0) {
    hi = (hi << shift) | (rest >> (64 - shift));
    rest <<= shift;
    field -= shift;
  }
  return kept(roundedByRest(a.negative, hi, rest, field), out);
}

// multiplyWide(a, b), the 128-bit product of two 64-bit integers, and
// divideWide(hi, lo, divisor), hi:lo / divisor for hi < divisor and a
// divisor with its top bit set, come from soft_wide.h of the processor's
// folder (calc/processor/<x86_64, wasm or portable>/), which the build
// picks.

[[gnu::always_inline]] inline bool mulNormal(Float80Fields a, Float80Fields b, Float80Fields& out) {
  const bool negative = a.negative != b.negative;
  const int field = a.field + b.field - kExponentBias + 1;
  if (((a.significand | b.significand) << 24) == 0) {
    // Two significands of 24 bits (two widened singles): an exact product of
    // 47 or 48 bits in one 64-bit multiplication.
    const std::uint64_t p = (a.significand >> 40) * (b.significand >> 40);
    if ((p >> 47) != 0) return kept({p << 16, field, negative}, out);
    return kept({p << 17, field - 1, negative}, out);
  }
  // Two significands in [2^63, 2^64) give a product in [2^126, 2^128).
  const WideProduct p = multiplyWide(a.significand, b.significand);
  if ((p.hi & kLeadingBit) == 0) {
    return kept(roundedByRest(negative, (p.hi << 1) | (p.lo >> 63), p.lo << 1, field - 1), out);
  }
  return kept(roundedByRest(negative, p.hi, p.lo, field), out);
}

[[gnu::always_inline]] inline bool divNormal(Float80Fields a, Float80Fields b, Float80Fields& out) {
  const bool negative = a.negative != b.negative;
  const std::uint64_t divisor = b.significand;
  int field = a.field - b.field + kExponentBias;
  std::uint64_t hi = 0;
  bool roundUp = false;
  if (a.significand >= divisor) {
    // A quotient in [1, 2): 1 and 64 more bits, the last of them the half.
    const QuotientRemainder q = divideWide(a.significand - divisor, 0, divisor);
    hi = kLeadingBit | (q.quotient >> 1);
    roundUp = (q.quotient & 1) != 0 && (q.remainder != 0 || (hi & 1) != 0);
  } else {
    // A quotient in (1/2, 1): 64 bits, and the remainder against half the
    // divisor gives the rest.
    const QuotientRemainder q = divideWide(a.significand, 0, divisor);
    hi = q.quotient;
    --field;
    const std::uint64_t other = divisor - q.remainder;  // 2r > d is r > d - r
    roundUp = q.remainder > other || (q.remainder == other && (hi & 1) != 0);
  }
  if (roundUp && ++hi == 0) {
    hi = kLeadingBit;
    ++field;
  }
  return kept({hi, field, negative}, out);
}

[[gnu::always_inline]] inline FieldsResult fieldsResult(const Result& r) {
  return {fieldsOf(r.value), r.faults};
}

}  // namespace detail

[[gnu::always_inline]] inline Float80Fields fieldsOf(Float80 x) {
  using namespace detail;
  const int field = x.signExponent & kExponentMask;
  const bool negative = (x.signExponent & kSignBit) != 0;
  if ((x.significand & kLeadingBit) == 0 && field != 0) {
    return {x.significand, kMaxExponentField, negative};  // an unnormal
  }
  return {x.significand, field, negative};
}

[[gnu::always_inline]] inline Float80 float80Of(Float80Fields x) {
  return detail::pack(x.negative, x.field, x.significand);
}

[[gnu::always_inline]] inline Float80Fields fieldsOfSingle(float x) {
  using namespace detail;
  const auto bits = bitCast<std::uint32_t>(x);
  const bool negative = (bits >> 31) != 0;
  const int field = static_cast<int>((bits >> 23) & 0xFF);
  const std::uint32_t fraction = bits & 0x7FFFFF;
  if (field != 0 && field != 0xFF) [[likely]] {
    return {std::uint64_t{fraction | 0x800000u} << 40, field - 127 + kExponentBias, negative};
  }
  if (field == 0xFF) {
    return {kLeadingBit | (std::uint64_t{fraction} << 40), kMaxExponentField, negative};
  }
  if (fraction == 0) return {0, 0, negative};
  // A subnormal single, fraction * 2^-149: its leading bit moves up to bit 63,
  // and it is a normal extended.
  const int shift = std::countl_zero(std::uint64_t{fraction});
  return {std::uint64_t{fraction} << shift, -149 + 63 - shift + kExponentBias, negative};
}

[[gnu::always_inline]] inline Float80 fromSingle(float x) { return float80Of(fieldsOfSingle(x)); }

namespace detail {

// The fast path where it applies, else the general form.
template <bool (*kFast)(Float80Fields, Float80Fields, Float80Fields&),
          Result (*kGeneral)(Float80, Float80)>
[[gnu::always_inline]] inline FieldsResult fastOrGeneral(Float80Fields a, Float80Fields b) {
  Float80Fields r;
  if (isNormal(a) && isNormal(b) && kFast(a, b, r)) [[likely]]
    return {r, kNoFault};
  return fieldsResult(kGeneral(float80Of(a), float80Of(b)));
}

}  // namespace detail

[[gnu::always_inline]] inline FieldsResult add(Float80Fields a, Float80Fields b) {
  return detail::fastOrGeneral<detail::addNormal, detail::addGeneral>(a, b);
}
// a + (-b), in every case: the sum's operand b negated is the difference's.
[[gnu::always_inline]] inline FieldsResult sub(Float80Fields a, Float80Fields b) {
  b.negative = !b.negative;
  return add(a, b);
}
[[gnu::always_inline]] inline FieldsResult mul(Float80Fields a, Float80Fields b) {
  return detail::fastOrGeneral<detail::mulNormal, detail::mulGeneral>(a, b);
}
[[gnu::always_inline]] inline FieldsResult div(Float80Fields a, Float80Fields b) {
  return detail::fastOrGeneral<detail::divNormal, detail::divGeneral>(a, b);
}

[[gnu::always_inline]] inline SingleResult toSingle(Float80Fields x) {
  using namespace detail;
  // The common case first: a normal extended whose single is normal, its top
  // 24 bits rounded by the other 40. A rounding up to 2^24 carries into the
  // exponent field as it is added, up to the infinity's field: an overflow.
  if (x.field >= kExponentBias + kSingle.minExponent &&
      x.field <= kExponentBias + kSingle.maxExponent) [[likely]] {
    const std::uint64_t significand = shiftRightNearestEven(x.significand, 40);
    const auto singleField = static_cast<std::uint32_t>(x.field - kExponentBias + 127);
    const std::uint32_t magnitude =
        ((singleField - 1) << 23) + static_cast<std::uint32_t>(significand);
    const std::uint32_t sign = x.negative ? 0x80000000u : 0;
    return {bitCast<float>(sign | magnitude), magnitude >= 0x7F800000u};
  }
  return toSingleGeneral(float80Of(x));
}

namespace detail {

// An operation on Float80Fields, on Float80 values.
template <FieldsResult (*kOperation)(Float80Fields, Float80Fields)>
[[gnu::always_inline]] inline Result onFloat80(Float80 a, Float80 b) {
  const FieldsResult r = kOperation(fieldsOf(a), fieldsOf(b));
  return {float80Of(r.value), r.faults};
}

}  // namespace detail

[[gnu::always_inline]] inline Result add(Float80 a, Float80 b) {
  return detail::onFloat80<add>(a, b);
}
[[gnu::always_inline]] inline Result sub(Float80 a, Float80 b) {
  return detail::onFloat80<sub>(a, b);
}
[[gnu::always_inline]] inline Result mul(Float80 a, Float80 b) {
  return detail::onFloat80<mul>(a, b);
}
[[gnu::always_inline]] inline Result div(Float80 a, Float80 b) {
  return detail::onFloat80<div>(a, b);
}
[[gnu::always_inline]] inline SingleResult toSingle(Float80 x) { return toSingle(fieldsOf(x)); }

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
  if (whole == u.significand || !u.negative)
    return pack(u.negative, x.signExponent & kExponentMask, whole);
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

inline WholeResult roundSingleToWhole(float x) {
  const auto bits = bitCast<std::uint32_t>(x);
  const bool negative = (bits >> 31) != 0;
  const int field = static_cast<int>((bits >> 23) & 0xFF);
  // |x| >= 2^16, an infinity or a NaN is out of range; |x| < 1/2 rounds to 0.
  if (field >= 127 + 16) return {-32768, true};
  if (field < 126) return {0, false};
  // x = m * 2^(field - 150) with 8 to 24 fraction bits.
  const std::uint64_t m = (bits & 0x7FFFFF) | 0x800000;
  const std::uint64_t magnitude = shiftRightNearestEven(m, 150 - field);
  if (magnitude > (negative ? 32768u : 32767u)) return {-32768, true};
  const auto signedValue =
      negative ? -static_cast<std::int32_t>(magnitude) : static_cast<std::int32_t>(magnitude);
  return {static_cast<std::int16_t>(signedValue), false};
}

}  // namespace zepra::soft

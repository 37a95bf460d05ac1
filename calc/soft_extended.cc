// The general forms of the software extended format and its rare roundings,
// out of line (soft_extended_inline.h holds the fast paths and the field
// conversions).

#include "calc/soft_extended.h"

namespace zepra::soft::detail {

// roundToExtended for the results beyond the normal range: subnormals,
// zeros by underflow and overflows.
Result roundToExtendedEdge(bool negative, Uint128 m, int exponent) {
  const Rounded r = roundTo(m, exponent, kExtended);
  if (r.overflow) return {infinity(negative), kOverflow};
  if (r.significand == 0) return {signedZero(negative), kNoFault};
  if ((r.significand & kLeadingBit) == 0) {
    return {pack(negative, 0, r.significand), kNoFault};  // subnormal
  }
  const int field = r.quantumExponent + 63 + kExponentBias;
  return {pack(negative, field, r.significand), kNoFault};
}

namespace {

bool isArithmeticOperand(const Unpacked& u) {
  return u.kind == Kind::zero || u.kind == Kind::finite;
}

Result addUnpacked(const Unpacked& a, const Unpacked& b) {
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

}  // namespace

SingleResult toSingleGeneral(Float80 x) {
  const Unpacked u = unpack(x);
  const std::uint32_t sign = u.negative ? 0x80000000u : 0;
  switch (u.kind) {
    case Kind::zero: return {bitCast<float>(sign), false};
    case Kind::infinity: return {bitCast<float>(sign | 0x7F800000u), false};
    case Kind::notNumber: return {bitCast<float>(sign | 0x7FC00000u), false};
    case Kind::finite: break;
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
        return {bitCast<float>(sign | 0x7F800000u), true};
      }
    }
    const auto field = static_cast<std::uint32_t>(fieldExponent + 127);
    return {bitCast<float>(sign | (field << 23) |
                           (static_cast<std::uint32_t>(significand) & 0x7FFFFFu)),
            false};
  }
  const Rounded r = roundTo(u.significand, u.exponent, kSingle);
  if (r.overflow) return {bitCast<float>(sign | 0x7F800000u), true};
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
  return {bitCast<float>(bits), false};
}

Result addGeneral(Float80 a, Float80 b) { return addUnpacked(unpack(a), unpack(b)); }

Result mulGeneral(Float80 a, Float80 b) {
  const Unpacked ua = unpack(a);
  const Unpacked ub = unpack(b);
  if (!isArithmeticOperand(ua) || !isArithmeticOperand(ub)) return invalidResult();
  const bool negative = ua.negative != ub.negative;
  if (ua.kind == Kind::zero || ub.kind == Kind::zero) return {signedZero(negative), kNoFault};
  // The product of two 64-bit significands is exact in 128 bits.
  const Uint128 product = Uint128{ua.significand} * ub.significand;
  return roundToExtended(negative, product, ua.exponent + ub.exponent);
}

Result divGeneral(Float80 a, Float80 b) {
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

}  // namespace zepra::soft::detail

// The rare operands and roundings of the software extended format, out of
// line (soft_extended_inline.h holds the common cases).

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

Result addSlow(Float80 a, Float80 b) { return addGeneral(a, b); }
Result mulSlow(Float80 a, Float80 b) { return mulGeneral(a, b); }
Result divSlow(Float80 a, Float80 b) { return divGeneral(a, b); }
SingleResult toSingleSlow(Float80 x) { return toSingleGeneral(x); }

}  // namespace zepra::soft::detail

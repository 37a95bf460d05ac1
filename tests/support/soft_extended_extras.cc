#include "tests/support/soft_extended_extras.h"

#include <bit>
#include <cstdint>

#include "calc/bit_cast.h"

namespace zepra::soft {
namespace {

constexpr std::uint64_t kLeadingBit = std::uint64_t{1} << 63;

enum class Kind { zero, finite, infinity, notNumber };

// For Kind::finite: significand * 2^exponent, significand not zero.
struct Decoded {
  Kind kind;
  bool negative;
  std::uint64_t significand;
  int exponent;
};

Decoded decode(Float80 x) {
  const bool negative = (x.signExponent & 0x8000) != 0;
  const int field = x.signExponent & 0x7FFF;
  const std::uint64_t m = x.significand;
  if (field == 0x7FFF) return {m == kLeadingBit ? Kind::infinity : Kind::notNumber, negative, m, 0};
  if (field == 0) return {m == 0 ? Kind::zero : Kind::finite, negative, m, -16445};
  if ((m & kLeadingBit) == 0) return {Kind::notNumber, negative, m, 0};
  return {Kind::finite, negative, m, field - 16446};
}

// The exponent of the leading bit of a finite value.
int leadingExponent(const Decoded& d) { return d.exponent + 63 - std::countl_zero(d.significand); }

}  // namespace

double toDouble(Float80 x) {
  const Decoded d = decode(x);
  const std::uint64_t sign = d.negative ? kLeadingBit : 0;
  constexpr std::uint64_t kInfinityBits = 0x7FF0000000000000;
  if (d.kind == Kind::zero) return bitCast<double>(sign);
  if (d.kind == Kind::infinity) return bitCast<double>(sign | kInfinityBits);
  if (d.kind == Kind::notNumber) return bitCast<double>(sign | 0x7FF8000000000000);
  // The quantum: 2^(leading - 52), but never below that of the subnormals.
  const int leading = leadingExponent(d);
  if (leading > 1024) return bitCast<double>(sign | kInfinityBits);
  const int quantum = (leading < -1022 ? -1022 : leading) - 52;
  const int shift = quantum - d.exponent;  // bits of the significand below the quantum
  std::uint64_t kept = 0;
  if (shift <= 0) {
    kept = d.significand << -shift;  // exact; shift >= -11 since the significand is below 2^64
  } else if (shift < 64) {
    kept = d.significand >> shift;
    const std::uint64_t rest = d.significand & ((std::uint64_t{1} << shift) - 1);
    const std::uint64_t half = std::uint64_t{1} << (shift - 1);
    if (rest > half || (rest == half && (kept & 1) != 0)) ++kept;
  } else if (shift == 64) {
    kept = d.significand > kLeadingBit ? 1 : 0;  // at most one quantum; a tie goes to 0
  }                                              // else below half a quantum: zero
  // kept * 2^quantum, kept <= 2^53. Its encoding: the biased exponent field
  // of the leading bit above the 52 stored bits, 0 for subnormals; a carry
  // into bit 53 or beyond the field simply adds to the exponent.
  const std::uint64_t field = static_cast<std::uint64_t>(quantum + 52 + 1023);
  std::uint64_t bits = 0;
  if (kept >= (std::uint64_t{1} << 52)) {
    bits = ((field - 1) << 52) + kept;  // the leading bit adds one to the field
  } else {
    bits = kept;  // subnormal (quantum is 2^-1074 here)
  }
  if (bits >= kInfinityBits) bits = kInfinityBits;
  return bitCast<double>(sign | bits);
}

int compare(Float80 a, Float80 b) {
  const Decoded da = decode(a);
  const Decoded db = decode(b);
  if (da.kind == Kind::notNumber || db.kind == Kind::notNumber) return 0;
  const auto signOf = [](const Decoded& d) {
    return d.kind == Kind::zero ? 0 : (d.negative ? -1 : 1);
  };
  const int signA = signOf(da);
  const int signB = signOf(db);
  if (signA != signB) return signA < signB ? -1 : 1;
  if (signA == 0) return 0;
  int magnitudeOrder = 0;
  if (da.kind == Kind::infinity || db.kind == Kind::infinity) {
    magnitudeOrder = (da.kind == Kind::infinity) - (db.kind == Kind::infinity);
  } else if (leadingExponent(da) != leadingExponent(db)) {
    magnitudeOrder = leadingExponent(da) < leadingExponent(db) ? -1 : 1;
  } else {
    // Same leading exponent: align both significands to bit 63.
    const std::uint64_t alignedA = da.significand << std::countl_zero(da.significand);
    const std::uint64_t alignedB = db.significand << std::countl_zero(db.significand);
    magnitudeOrder = alignedA == alignedB ? 0 : (alignedA < alignedB ? -1 : 1);
  }
  return signA < 0 ? -magnitudeOrder : magnitudeOrder;
}

bool isZero(Float80 x) { return (x.signExponent & 0x7FFF) == 0 && x.significand == 0; }

}  // namespace zepra::soft

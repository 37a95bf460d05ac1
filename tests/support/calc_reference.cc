/*
 * Recomputes a whole coil design in big-integer arithmetic, with every rounding step written out.
 * Operands enter through fromSingle, pass through the extended operations, which round in
 * roundQuotient, and leave through toSingle, so a stored result has been rounded twice, first to
 * 64 bits and then to 24. An arithmetic fault is thrown without an operation; named fills that in
 * on the way out, and runDesign catches it and adds the line it had reached. Broken preconditions,
 * such as a NaN operand, end the process through std::abort instead.
 */
#include "tests/support/calc_reference.h"

#include <algorithm>
#include <cstdlib>

#include "calc/bit_cast.h"

namespace zepra::reference {

using test::BigDivision;
using test::BigInt;
using test::bigFromU64;

// ---------------------------------------------------------------- rounding

namespace {

constexpr int kExtendedPrecision = 64;
constexpr int kExtendedMinExponent = -16382;
constexpr int kExtendedMaxExponent = 16383;
constexpr int kSinglePrecision = 24;
constexpr int kSingleMinExponent = -126;
constexpr int kSingleMaxExponent = 127;

[[noreturn]] void fault(FaultKind kind) {
  throw ArithmeticFault{kind, FaultOperation::Unattributed};
}

BigInt powerOfTwo(int exponent) { return bigFromU64(1) << exponent; }

// The exponent of the value's top bit: value * 2^exponent for a non-zero
// magnitude has its leading bit at bitLength - 1 + exponent.
int topExponent(const Exact& x) { return bitLength(x.magnitude) - 1 + x.exponent; }

// Rounds (numerator / denominator) * 2^scale, both positive, to `precision`
// significant bits, to nearest with ties to the even quotient; below
// 2^minExponent the quantum stays 2^(minExponent - precision + 1).
Exact roundQuotient(bool negative, const BigInt& numerator, const BigInt& denominator, int scale,
                    int precision, int minExponent, int maxExponent) {
  // The bit lengths place the ratio between 2^(k-1) and 2^(k+1), and one comparison settles which
  // half holds it. For 5 / 3 the lengths 3 and 2 give k = 1, and 5 < 6 lowers the exponent to 0,
  // as 1.67 needs. Both operands must be nonzero for this to hold.
  const int k = bitLength(numerator) - bitLength(denominator);
  const bool atLeast = k >= 0 ? numerator >= (denominator << k) : (numerator << -k) >= denominator;
  int exponent = (atLeast ? k : k - 1) + scale;
  // The clamp fixes the quantum for small results, so they lose bits gradually; for singles it
  // stops at -126 - 24 + 1 = -149.
  if (exponent < minExponent) exponent = minExponent;
  const int quantum = exponent - precision + 1;
  // Whichever side needs a left shift gets it, so no bit is lost before the division.
  const int shift = scale - quantum;
  const BigInt dividend = shift >= 0 ? numerator << shift : numerator;
  const BigInt divisor = shift >= 0 ? denominator : denominator << -shift;
  auto [quotient, remainder] = test::divide(dividend, divisor);
  const BigInt twice = remainder << 1;
  if (twice > divisor || (twice == divisor && testBit(quotient, 0))) {
    quotient = quotient + bigFromU64(1);
  }
  Exact result{negative, quotient, quantum};
  // Tested after the rounding, because a carry can lift the value past the largest exponent. Such
  // a carry also leaves a quotient one bit longer than `precision`, which the encoders below must
  // accept.
  if (!isZero(quotient) && topExponent(result) > maxExponent) fault(FaultKind::Overflow);
  return result;
}

Exact roundExtended(bool negative, const BigInt& magnitude, int exponent) {
  // Zero has no top bit for roundQuotient to work from, so it leaves early with its sign.
  if (isZero(magnitude)) return Exact{negative, BigInt{}, 0};
  return roundQuotient(negative, magnitude, bigFromU64(1), exponent, kExtendedPrecision,
                       kExtendedMinExponent, kExtendedMaxExponent);
}

// Both magnitudes brought to the smaller exponent.
void align(const Exact& a, const Exact& b, BigInt& alignedA, BigInt& alignedB, int& exponent) {
  exponent = std::min(a.exponent, b.exponent);
  alignedA = a.magnitude << (a.exponent - exponent);
  alignedB = b.magnitude << (b.exponent - exponent);
}

// Drops low bits that must all be zero. A set bit there would amount to a hidden extra rounding,
// so it stops the process.
BigInt shiftRightExact(const BigInt& x, int shift) {
  if (anyBitBelow(x, shift)) std::abort();
  return x >> shift;
}

}  // namespace

Exact fromSingle(float x) {
  const auto bits = bitCast<std::uint32_t>(x);
  const bool negative = (bits >> 31) != 0;
  const std::uint32_t biased = (bits >> 23) & 0xFFu;
  const std::uint32_t fraction = bits & 0x7FFFFFu;
  if (biased == 0xFFu) std::abort();  // the calculation never holds NaN or infinity
  if (biased == 0) return Exact{negative, bigFromU64(fraction), -149};
  // 150 is the bias 127 plus the 23 fraction bits: 1.0 has field 127 and becomes 2^23 * 2^-23.
  return Exact{negative, bigFromU64(fraction | 0x800000u), static_cast<int>(biased) - 150};
}

namespace {

// An operand whose top bit lies more than 130 places below the other's top
// bit moves the exact sum by less than a quarter of the sum's last place, so
// only its sign and its being non-zero matter: it can stand in as a single
// bit 130 places down, which keeps the alignment short.
Exact nearlyVanishing(const Exact& small, const Exact& large) {
  if (isZero(small.magnitude) || isZero(large.magnitude)) return small;
  const int floorExponent = topExponent(large) - 130;
  if (topExponent(small) >= floorExponent) return small;
  return Exact{small.negative, bigFromU64(1), floorExponent};
}

}  // namespace

Exact add(const Exact& first, const Exact& second) {
  // Both calls take the untouched operands, so at most one of the two is replaced.
  const Exact a = nearlyVanishing(first, second);
  const Exact b = nearlyVanishing(second, first);
  BigInt x;
  BigInt y;
  int exponent = 0;
  align(a, b, x, y, exponent);
  if (a.negative == b.negative) {
    const BigInt sum = x + y;
    // (-0) + (-0) is -0; any other zero sum here is of two zeros of that sign.
    return roundExtended(a.negative, sum, exponent);
  }
  if (x == y) return Exact{};  // exact cancellation gives +0 when rounding to nearest
  if (x > y) return roundExtended(a.negative, x - y, exponent);
  return roundExtended(b.negative, y - x, exponent);
}

// Negating also flips the sign of a zero, so (-0) - (+0) becomes (-0) + (-0) and stays -0, while a
// - a reaches the cancellation case in add and gives +0.
Exact subtract(const Exact& a, const Exact& b) {
  Exact negated = b;
  negated.negative = !b.negative;
  return add(a, negated);
}

// The full product is formed before the one rounding. The sign comes from the operands alone, so a
// zero product carries it too.
Exact multiply(const Exact& a, const Exact& b) {
  return roundExtended(a.negative != b.negative, a.magnitude * b.magnitude,
                       a.exponent + b.exponent);
}

Exact divide(const Exact& a, const Exact& b) {
  // The divisor is tested first, so 0 / 0 is reported as an invalid operation and does not return
  // as a plain zero.
  if (isZero(b.magnitude))
    fault(isZero(a.magnitude) ? FaultKind::InvalidOperation : FaultKind::DivisionByZero);
  const bool negative = a.negative != b.negative;
  if (isZero(a.magnitude)) return Exact{negative, BigInt{}, 0};
  return roundQuotient(negative, a.magnitude, b.magnitude, a.exponent - b.exponent,
                       kExtendedPrecision, kExtendedMinExponent, kExtendedMaxExponent);
}

float toSingle(const Exact& x) {
  const std::uint32_t sign = x.negative ? 0x80000000u : 0u;
  if (isZero(x.magnitude)) return bitCast<float>(sign);
  const Exact rounded = roundQuotient(x.negative, x.magnitude, bigFromU64(1), x.exponent,
                                      kSinglePrecision, kSingleMinExponent, kSingleMaxExponent);
  // A tiny nonzero value can round to zero, which has no top bit, so it must leave before
  // topExponent is used.
  if (isZero(rounded.magnitude)) return bitCast<float>(sign);
  const int top = topExponent(rounded);
  if (top < kSingleMinExponent) {
    // Subnormal: the quantum is 2^-149, so the magnitude is the fraction.
    return bitCast<float>(
        sign | static_cast<std::uint32_t>(low64(rounded.magnitude << (rounded.exponent + 149))));
  }
  // A rounding carry leaves 25 bits: 16777215.5 is a tie with an odd quotient, becomes 2^24 and is
  // shifted down one place, dropping only a zero. `top` comes from the rounded value, so the
  // exponent field already counts the carry.
  const int length = bitLength(rounded.magnitude);
  const BigInt significand = length <= 24 ? rounded.magnitude << (24 - length)
                                           : shiftRightExact(rounded.magnitude, length - 24);
  const auto biased = static_cast<std::uint32_t>(top + 127);
  return bitCast<float>(sign | (biased << 23) |
                              (static_cast<std::uint32_t>(low64(significand)) & 0x7FFFFFu));
}

Float80Bits toFloat80Bits(const Exact& x) {
  const auto sign = static_cast<std::uint16_t>(x.negative ? 0x8000u : 0u);
  if (isZero(x.magnitude)) return Float80Bits{0, sign};
  const int length = bitLength(x.magnitude);
  // Nothing is rounded here; a magnitude with more than 64 significant bits aborts in
  // shiftRightExact.
  const BigInt significand =
      length <= 64 ? x.magnitude << (64 - length) : shiftRightExact(x.magnitude, length - 64);
  const int biased = topExponent(x) + 16383;
  // Below 2^-16382 the exponent field is 0 and the significand moves right instead: a top exponent
  // of -16383 gives biased = 0 and a shift of one place.
  if (biased <= 0) {
    const BigInt denormal = shiftRightExact(significand, 1 - biased);
    return Float80Bits{low64(denormal), sign};
  }
  return Float80Bits{low64(significand), static_cast<std::uint16_t>(sign | biased)};
}

Exact fromFloat80Bits(Float80Bits bits) {
  const bool negative = (bits.signExponent & 0x8000u) != 0;
  const int biased = bits.signExponent & 0x7FFF;
  if (biased == 0x7FFF) std::abort();
  const BigInt significand = bigFromU64(bits.significand);
  // Field 0 uses the scale of field 1: 1 - 16383 - 63 = -16445.
  if (biased == 0) return Exact{negative, significand, -16445};
  if ((bits.significand >> 63) == 0) std::abort();  // unnormal
  return Exact{negative, significand, biased - 16383 - 63};
}

int compare(const Exact& a, const Exact& b) {
  const bool aZero = isZero(a.magnitude);
  const bool bZero = isZero(b.magnitude);
  // Zeros are settled before the signs are looked at, so -0 and +0 compare equal.
  if (aZero && bZero) return 0;
  if (aZero) return b.negative ? 1 : -1;
  if (bZero) return a.negative ? -1 : 1;
  if (a.negative != b.negative) return a.negative ? -1 : 1;
  BigInt x;
  BigInt y;
  int exponent = 0;
  align(a, b, x, y, exponent);
  const int magnitudeOrder = x < y ? -1 : (x > y ? 1 : 0);
  return a.negative ? -magnitudeOrder : magnitudeOrder;
}

std::int16_t roundToWhole(const Exact& x) {
  const Exact lowest{true, bigFromU64(65537), -1};   // -32768.5
  const Exact beyond{false, bigFromU64(65535), -1};  // 32767.5
  // The lower bound is allowed and the upper one is not, because ties go to even: -32768.5 rounds
  // to -32768, which fits, but 32767.5 would round to 32768, which does not.
  if (compare(x, lowest) < 0 || compare(x, beyond) >= 0) fault(FaultKind::InvalidOperation);
  BigInt whole;
  if (x.exponent >= 0) {
    whole = x.magnitude << x.exponent;
  } else {
    const BigInt unit = powerOfTwo(-x.exponent);
    const BigDivision division = test::divide(x.magnitude, unit);
    whole = division.quotient;
    const BigInt twice = division.remainder << 1;
    // For 5 * 2^-1 the quotient is 2 and the remainder 1, a tie that stays at the even 2; 7 * 2^-1
    // gives 3 and goes up to 4.
    if (twice > unit || (twice == unit && testBit(whole, 0))) whole = whole + bigFromU64(1);
  }
  const auto magnitude = static_cast<std::int32_t>(low64(whole));
  return static_cast<std::int16_t>(x.negative ? -magnitude : magnitude);
}

Exact floorWhole(const Exact& x) {
  if (x.exponent >= 0) return x;
  auto [whole, remainder] = test::divide(x.magnitude, powerOfTwo(-x.exponent));
  // The division truncates the magnitude, so a negative value with a remainder needs one more:
  // -2.5 gives 2, then 3, hence -3.
  if (x.negative && !isZero(remainder)) whole = whole + bigFromU64(1);
  return Exact{x.negative, whole, 0};
}

// ---------------------------------------------------------------- the model

namespace {

Exact e(float x) { return fromSingle(x); }
bool less(float a, float b) { return compare(e(a), e(b)) < 0; }
bool greater(float a, float b) { return compare(e(a), e(b)) > 0; }
bool same(float a, float b) { return compare(e(a), e(b)) == 0; }

// Given as bit patterns, so these singles do not depend on how a compiler converts decimal text.
const float kReferencePi = bitCast<float>(0x40490FDBu);
const float kReferenceConductivity = bitCast<float>(0x49B3D12Fu);
const float kReferenceMmPerInch = bitCast<float>(0x41CB3333u);
const float kReferenceWheelerFactor = bitCast<float>(0x3E4CCCCDu);

// Runs one model operation and names it in any fault it raises.
template <class Body>
auto named(FaultOperation operation, Body body) {
  try {
    return body();
  } catch (ArithmeticFault& raised) {
    // The reference changes the exception in flight, and the bare throw passes that same object
    // on. If such calls were nested, the outermost name would win.
    raised.operation = operation;
    throw;
  }
}

// Computes 0.2-style factor * d^2 * turns^2 / (3d + 9b + 10c). Each operation rounds to 64 bits
// and only the quotient goes to single, so regrouping the terms could change the last bit.
float wheeler(float d, float turns, float b, float c) {
  return named(FaultOperation::WheelerInductance, [&] {
    const Exact s1 = multiply(e(d), e(d));
    const Exact s2 = multiply(s1, e(kReferenceWheelerFactor));
    const Exact s3 = multiply(e(turns), e(turns));
    const Exact numerator = multiply(s2, s3);
    const Exact t1 = multiply(e(3), e(d));
    const Exact t2 = multiply(e(9), e(b));
    const Exact t3 = add(t1, t2);
    const Exact t4 = multiply(e(10), e(c));
    const Exact denominator = add(t3, t4);
    return toSingle(divide(numerator, denominator));
  });
}

float lengthOfWinding(float turns, float w, float n) {
  return named(FaultOperation::WindingLength,
               [&] { return toSingle(divide(multiply(e(turns), e(w)), e(n))); });
}

float increment(float n) {
  return named(FaultOperation::LayerIncrement, [&] { return toSingle(add(e(n), e(1))); });
}

std::int16_t whole(float x) {
  return named(FaultOperation::RoundToWhole, [&] { return roundToWhole(e(x)); });
}

}  // namespace

// Each step sets `line` before it computes, since the handler at the end reports whatever value it
// holds. A new step must do the same or its fault is blamed on the step before.
DesignOutcome runDesign(float answerMh, float wireMm, float formMm) {
  DesignOutcome out;
  std::uint16_t line = 0;
  float n = 0, d = 0, c = 0, low = 0, high = 0, turns = 0, b = 0, inductance = 0;
  bool limit = false;
  try {
    line = 215;
    // The product is stored as a single, so an answer of 1e36 overflows here, while 3.4e35 still
    // fits.
    const float target = named(FaultOperation::ConvertInductance,
                               [&] { return toSingle(multiply(e(answerMh), e(1000))); });
    line = 225;
    const float w = named(FaultOperation::ConvertDiameter,
                          [&] { return toSingle(divide(e(wireMm), e(kReferenceMmPerInch))); });
    line = 235;
    const float f = named(FaultOperation::ConvertDiameter,
                          [&] { return toSingle(divide(e(formMm), e(kReferenceMmPerInch))); });

    line = 260;
    n = 1;
    for (;;) {
      line = 500;
      d = named(FaultOperation::MeanDiameter,
                [&] { return toSingle(add(multiply(e(w), e(n)), e(f))); });
      line = 505;
      // Recorded after the mean diameter, so a layer count whose diameter faults has no entry.
      out.layerCountsTried.push_back(n);
      line = 510;

      line = 2010;
      low = 1;
      high = 10000;
      c = named(FaultOperation::WindingDepth, [&] { return toSingle(multiply(e(n), e(w))); });
      limit = false;
      for (;;) {
        line = 2060;
        // The midpoint is not rounded to a whole number: the first pass gives (10000 - 1) / 2 + 1
        // = 5000.5.
        turns = named(FaultOperation::TurnMidpoint, [&] {
          return toSingle(add(divide(subtract(e(high), e(low)), e(2)), e(low)));
        });
        line = 2070;
        b = lengthOfWinding(turns, w, n);
        line = 2080;
        inductance = wheeler(d, turns, b, c);
        line = 2090;
        // The length and inductance are computed before this exit, so they belong to the last
        // `turns` tried.
        if (whole(high) == whole(low)) break;
        line = 2100;
        // If the inductance stays below the target, `low` climbs to about 9999.39 after fourteen
        // passes. That still rounds to 9999 against 10000, so this test, not the one above, ends
        // the search.
        if (!less(low, 9999)) {
          limit = true;
          break;
        }
        const float lowBefore = low;
        const float highBefore = high;
        line = 2110;
        if (less(inductance, target)) {
          low = turns;
        } else {
          line = 2120;
          if (!greater(inductance, target)) break;
          high = turns;
        }
        // A pass that leaves the bracket as it was would repeat forever.
        if (same(low, lowBefore) && same(high, highBefore)) break;
      }
      line = 3000;

      line = 520;
      if (limit) {
        n = increment(n);
        // Below 100 layers a search that hit the limit skips the length test; from 100 on it falls
        // through to it.
        if (less(n, 100)) continue;
      }
      line = 530;
      if (!greater(b, 1)) break;
      const float next = increment(n);
      // Adding 1 to 2^24 rounds back to 2^24 in single, so the layer count could no longer grow
      // and the loop would not end.
      if (same(next, n)) break;
      n = next;
    }
    // Stored before the finishing steps, so the early return below still delivers the state of the
    // search.
    out.layerCount = n;
    out.turnCount = turns;
    out.windingLengthIn = b;
    out.inductanceUh = inductance;
    out.turnLimitHit = limit;

    line = 540;
    // A search that hit the limit ends up here: its midpoint lies between `low` >= 9999 and 10000.
    // The result then has neither a report nor a fault.
    if (greater(turns, 9999)) return out;

    line = 550;
    // The turns become a whole number, so length and inductance are computed again to match; the
    // diameter depends only on the layers and stays.
    turns = static_cast<float>(whole(turns));
    b = lengthOfWinding(turns, w, n);
    inductance = wheeler(d, turns, b, c);
    out.turnCount = turns;
    out.windingLengthIn = b;
    out.inductanceUh = inductance;
    line = 560;
    const float wire = named(FaultOperation::WireLength, [&] {
      return toSingle(multiply(multiply(e(turns), e(d)), e(kReferencePi)));
    });
    line = 580;
    const float area = named(FaultOperation::WireCrossSection, [&] {
      const Exact half = divide(e(w), e(2));
      return toSingle(multiply(multiply(half, half), e(kReferencePi)));
    });
    line = 590;
    // An area that underflowed to zero as a single makes the divisor zero, and the fault is raised
    // here.
    const float resistance = named(FaultOperation::DcResistance, [&] {
      return toSingle(
          multiply(divide(e(1), multiply(e(area), e(kReferenceConductivity))), e(wire)));
    });

    // Entry i is the line for case i of the switch, so the two must change together.
    const std::uint16_t reportLines[] = {815, 820, 830, 840, 850, 860, 870, 880, 890, 900};
    const Exact mm = e(kReferenceMmPerInch);
    for (int item = 0; item < 10; ++item) {
      line = reportLines[item];
      // Figures are added one at a time, so a fault leaves the earlier ones in place.
      out.figures.push_back(named(FaultOperation::ReportFigure, [&] {
        switch (item) {
          case 0:
            return toSingle(multiply(add(multiply(multiply(e(w), e(n)), e(2)), e(f)), mm));
          case 1:
            return toSingle(multiply(mm, e(d)));
          case 2:
            return toSingle(multiply(multiply(e(n), e(w)), mm));
          case 3:
            return toSingle(multiply(mm, e(b)));
          case 4:
            return toSingle(divide(multiply(e(wire), mm), e(1000)));
          case 5:
            return n;
          case 6:
            return turns;
          case 7:
            // Only full layers' worth counts: 250 turns in 3 layers give 83.
            return toSingle(floorWhole(divide(e(turns), e(n))));
          case 8:
            return toSingle(divide(e(inductance), e(1000)));
          default:
            return resistance;
        }
      }));
    }
    out.reported = true;
  } catch (const ArithmeticFault& raised) {
    // A variable whose computation threw keeps its previous value, so this state can mix the
    // current layer count with results of the one before.
    out.fault = raised;
    out.faultLine = line;
    out.layerCount = n;
    out.turnCount = turns;
    out.windingLengthIn = b;
    out.inductanceUh = inductance;
    out.turnLimitHit = limit;
  }
  return out;
}

}  // namespace zepra::reference

#pragma once
// A slow, exact reference for the coil calculation, sharing no arithmetic with
// calc/: values are exact binary fractions held in big integers, every
// operation forms its exact result and rounds it with the textbook rule
// (quantum, quotient, nearer multiple, ties to the even quotient), and singles
// are taken apart and put together from their bit patterns by hand. On top of
// it the turn and layer searches, the finishing computation and the report
// figures are written out again step by step.

#include <cstdint>
#include <optional>
#include <vector>

#include "calc/fault.h"
#include "tests/support/big_int.h"

namespace zepra::reference {

// (-1)^negative * magnitude * 2^exponent. Zero keeps its sign.
struct Exact {
  bool negative = false;
  test::BigInt magnitude;
  int exponent = 0;
};

// The single's value, decoded from its bit pattern (finite singles only).
Exact fromSingle(float x);
// The extended operations: exact result rounded to 64 significant bits, ties
// to even. Faults throw ArithmeticFault{kind, Unattributed}.
Exact add(const Exact& a, const Exact& b);
Exact subtract(const Exact& a, const Exact& b);
Exact multiply(const Exact& a, const Exact& b);
Exact divide(const Exact& a, const Exact& b);
// Rounded to single (24 bits, gradual underflow), encoded by hand.
float toSingle(const Exact& x);
// The x87 memory layout of an extended value (significand with explicit
// leading bit; sign and biased exponent).
struct Float80Bits {
  std::uint64_t significand;
  std::uint16_t signExponent;
};
Float80Bits toFloat80Bits(const Exact& x);
// The value of an extended bit pattern (finite, with the leading bit set
// unless the exponent field is 0).
Exact fromFloat80Bits(Float80Bits bits);
std::int16_t roundToWhole(const Exact& x);
Exact floorWhole(const Exact& x);
// Exact comparison: negative, zero or positive as a < b, a == b, a > b.
int compare(const Exact& a, const Exact& b);

// Everything a whole run of the calculation shows: the progress calls, the
// state the layer search leaves, and either the ten report figures or the
// fault with the line of the step in which it arose.
struct DesignOutcome {
  std::vector<float> layerCountsTried;  // one entry per progress call
  float layerCount = 0;
  float turnCount = 0;
  float windingLengthIn = 0;
  float inductanceUh = 0;
  bool turnLimitHit = false;
  bool reported = false;       // finishing ran and every figure was computed
  std::vector<float> figures;  // in ReportItem order
  std::optional<ArithmeticFault> fault;
  std::uint16_t faultLine = 0;
};

// A whole run from the three answers (millihenries, millimetres,
// millimetres): conversions, layer search, the turn-limit test, finishing and
// all ten report figures.
DesignOutcome runDesign(float answerMh, float wireMm, float formMm);

}  // namespace zepra::reference

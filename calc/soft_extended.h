#pragma once
// The 80-bit extended format in software: the arithmetic of the coil model
// carried out with integer operations only, so that every figure is the same
// bit for bit on processors that have no such format.
//
// Every operation is a pure function of its operands: there is no mode, no
// global flag and no exception. Faults are part of the result, as flags.
//
// Encoding (that of the x87 register and of its 10-byte memory form):
//   significand   64 bits with an explicit leading bit (bit 63);
//   signExponent  bit 15 the sign, bits 14..0 the biased exponent E (bias 16383).
// What an encoding means:
//   E = 0                  zero if the significand is 0, else the value
//                          significand * 2^-16445 (a subnormal; with bit 63 set
//                          it is a pseudo-subnormal of the same value);
//   1 <= E <= 32766        significand * 2^(E - 16446) if bit 63 is set; an
//                          unnormal (bit 63 clear) is not a number;
//   E = 32767              infinity if the significand is exactly 2^63, else not
//                          a number (NaN, or a pseudo-infinity or pseudo-NaN).
// Derived limits: the largest finite value is (2^64 - 1) * 2^16319, just below
// 2^16384; the smallest normal is 2^-16382; the smallest subnormal 2^-16445.
//
// Rounding ("nearest-even to p bits", p = 64 here, 24 for single): let e be
// the exponent of the exact result r (2^e <= |r| < 2^(e+1)), raised to the
// format's smallest normal exponent where it lies below it; r is replaced by
// the nearest multiple of 2^(e - p + 1), the one with an even quotient when r
// lies exactly halfway. The result keeps the sign of r, also when it rounds
// to zero. This gives gradual underflow.

#include <cstdint>

namespace zepra::soft {

struct Float80 {
  std::uint64_t significand;
  std::uint16_t signExponent;
};

enum Fault : std::uint8_t {
  kNoFault = 0,
  kInvalid = 1,         // 0 / 0, or an operand that is infinite or not a number
  kDivisionByZero = 2,  // a finite non-zero value divided by zero
  kOverflow = 4,        // the rounded magnitude is 2^16384 or more
};

// value: the rounded result; with kOverflow or kDivisionByZero the infinity of
// the result's sign, with kInvalid the default NaN (sign set, E = 32767,
// significand 0xC000000000000000). faults: an OR of Fault values.
struct Result {
  Float80 value;
  std::uint8_t faults;
};

// The exact value of a single. Single infinities become extended infinities,
// a single NaN becomes a NaN of the same sign with its payload at the top of
// the fraction.
Float80 fromSingle(float x);

// The exact sum, difference, product and quotient, each rounded to 64 bits.
// An exactly zero sum is +0, except (-0) + (-0) = -0 (and so a - b for
// a = -0, b = +0). A product or quotient of zero has the sign of the exact
// product. Faults: kOverflow beyond the extended range; for div, 0 / 0 is
// kInvalid and x / 0 with x finite and non-zero is kDivisionByZero (infinity
// with the sign of x times that of the zero); any infinite or non-number
// operand gives kInvalid. Results below 2^-16382 are subnormal or zero; that
// is no fault.
Result add(Float80 a, Float80 b);
Result sub(Float80 a, Float80 b);
Result mul(Float80 a, Float80 b);
Result div(Float80 a, Float80 b);

// A Float80 with its sign and its exponent field held apart, as a hot loop
// keeps its values: the same arithmetic on it (add, sub, mul, div, toSingle
// below) costs no packing between operations. An unnormal, not a number, is
// held with the exponent field of the NaNs (32767), so that a field of 1 to
// 32766 always goes with the leading bit set.
struct Float80Fields {
  std::uint64_t significand;
  std::int32_t field;  // the biased exponent, 0 to 32767
  bool negative;
};
struct FieldsResult {
  Float80Fields value;
  std::uint8_t faults;
};
Float80Fields fieldsOf(Float80 x);
Float80 float80Of(Float80Fields x);
// fieldsOf(fromSingle(x)).
Float80Fields fieldsOfSingle(float x);
FieldsResult add(Float80Fields a, Float80Fields b);
FieldsResult sub(Float80Fields a, Float80Fields b);
FieldsResult mul(Float80Fields a, Float80Fields b);
FieldsResult div(Float80Fields a, Float80Fields b);

// x rounded to single (24 bits, nearest-even, subnormals down to 2^-149, a
// zero keeps the sign). overflow is set when the rounded magnitude would be
// 2^128 or more, that is for every finite |x| >= 2^128 - 2^103; value is then
// the infinity of x's sign. An infinity converts to the single infinity and a
// non-number to a single NaN, neither with overflow.
struct SingleResult {
  float value;
  bool overflow;
};
SingleResult toSingle(Float80 x);
SingleResult toSingle(Float80Fields x);

// The greatest whole number not greater than x, exact, as an extended value:
// floorWhole(44.83) = 44, floorWhole(-0.5) = -1, floorWhole(0.5) = +0, a zero
// is returned with its sign. Infinities and non-numbers are returned unchanged.
Float80 floorWhole(Float80 x);

// The whole number nearest to x, a tie going to the even one (1374.5 -> 1374,
// -2.5 -> -2). invalid is set unless -32768.5 <= x < 32767.5 (so that the
// result fits 16 bits), and for an infinity or a non-number; value is then
// -32768 (the processor's "integer indefinite").
struct WholeResult {
  std::int16_t value;
  bool invalid;
};
WholeResult roundToWhole(Float80 x);

// roundToWhole(fromSingle(x)), from the single's bits.
WholeResult roundSingleToWhole(float x);

}  // namespace zepra::soft

#include "calc/soft_extended_inline.h"  // IWYU pragma: export

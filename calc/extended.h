#pragma once
// The working format of the coil calculation: every intermediate value of an
// expression is an `Extended`, and only `toSingle` brings it back to a single.
//
// Each operator forms the exact result and rounds it to the 64-bit
// significand, to nearest, ties to even. Before a faulting result can be
// stored or used, the operator throws `ArithmeticFault` (fault.h) with
// `operation` Unattributed; `attributeFaults` names the model operation.
// Underflow and inexact results pass silently.
//
// The representation lives in extended_primitives.h (native x87 or software).

#include <cstdint>
#include <utility>

#include "calc/extended_primitives.h"
#include "calc/fault.h"

namespace zepra {

using primitive::ExtendedBits;

// Throws ArithmeticFault{kind, FaultOperation::Unattributed}.
[[noreturn]] void raiseArithmeticFault(FaultKind kind);

class Extended {
 public:
  Extended() = default;  // +0

  // Any bit pattern, for tests and references. Unnormal or NaN patterns give
  // values the operators reject as invalid.
  static Extended fromBits(ExtendedBits bits) { return Extended(primitive::fromBits(bits)); }
  ExtendedBits bits() const { return primitive::toBits(value_); }

  friend Extended widen(float x);
  friend Extended operator+(Extended a, Extended b);
  friend Extended operator-(Extended a, Extended b);
  friend Extended operator*(Extended a, Extended b);
  friend Extended operator/(Extended a, Extended b);
  friend Extended floorWhole(Extended x);
  friend std::int16_t roundToWhole(Extended x);
  friend float toSingle(Extended x);

 private:
  explicit Extended(primitive::Representation value) : value_(value) {}

  template <class Value>
  static Value accept(const primitive::Checked<Value>& checked) {
    if (checked.fault) [[unlikely]] raiseArithmeticFault(*checked.fault);
    return checked.value;
  }

  primitive::Representation value_{};
};

// A single enters the extended format exactly.
inline Extended widen(float x) { return Extended(primitive::fromSingle(x)); }

inline Extended operator+(Extended a, Extended b) {
  return Extended(Extended::accept(primitive::add(a.value_, b.value_)));
}
inline Extended operator-(Extended a, Extended b) {
  return Extended(Extended::accept(primitive::subtract(a.value_, b.value_)));
}
inline Extended operator*(Extended a, Extended b) {
  return Extended(Extended::accept(primitive::multiply(a.value_, b.value_)));
}
inline Extended operator/(Extended a, Extended b) {
  return Extended(Extended::accept(primitive::divide(a.value_, b.value_)));
}

// x * x as one multiplication: exact for a single x (two 24-bit significands
// give at most 48 bits).
inline Extended square(Extended x) { return x * x; }

// The greatest whole number not above x, as an extended value, with no range
// limit and no rounding to single first.
inline Extended floorWhole(Extended x) {
  return Extended(Extended::accept(primitive::floorWhole(x.value_)));
}

// The nearest whole number, ties to even (1374.5 -> 1374, -2.5 -> -2). Only
// -32768.5 <= x < 32767.5 round into the 16-bit range; any other x is an
// InvalidOperation.
inline std::int16_t roundToWhole(Extended x) {
  return Extended::accept(primitive::roundToWhole(x.value_));
}

// Rounds to single, to nearest, ties to even, with gradual underflow; the
// sign is kept when the result is zero. A rounded magnitude of 2^128 or more
// (|x| >= 2^128 - 2^103) is an Overflow.
inline float toSingle(Extended x) { return Extended::accept(primitive::toSingle(x.value_)); }

// Runs `expression` (no arguments) and gives any ArithmeticFault it throws the
// model operation `operation`; the fault travels on unchanged otherwise.
template <class Expression>
auto attributeFaults(FaultOperation operation, Expression&& expression) {
  try {
    return std::forward<Expression>(expression)();
  } catch (ArithmeticFault& fault) {
    fault.operation = operation;
    throw;
  }
}

}  // namespace zepra

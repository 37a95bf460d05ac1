#pragma once
// The working format of the coil calculation: every intermediate value of an
// expression is an extended value, and only `toSingle` brings it back to a
// single.
//
// Each operator forms the exact result and rounds it to the 64-bit
// significand, to nearest, ties to even. Before a faulting result can be
// stored or used, the operator throws `ArithmeticFault` (fault.h) with
// `operation` Unattributed; `attributeFaults` names the model operation.
// Underflow and inexact results pass silently.
//
// Fault tests that cannot fail are left out, by a bound the compiler carries
// in the type. What it buys: a tested Wheeler inductance (coil.h) tests 2 of
// its 11 operations, the division and the rounding to single, instead of all.
// BoundedExtended<K> holds an x with |x| <= 2^K:
//   widen(single)   K = 128 (every finite single is below 2^128)
//   a + b, a - b    K = max(Ka, Kb) + 1  (|a| + |b| <= 2^(max + 1))
//   a * b           K = Ka + Kb
//   a / b           K = 16384 (any finite value), always tested
// Rounding to nearest keeps |result| <= 2^K because 2^K is itself an extended
// value whenever K <= 16383. So a sum, difference or product with K <= 16383
// cannot overflow and needs no test; with a larger K it is tested and gets
// K = 16384. `Extended` is BoundedExtended<16384>: any finite extended value.
// For the model's expressions of a few singles only the divisions, the
// final toSingle and roundToWhole are tested at run time.
//
// Those tests can be put off too (FaultTests::deferred): then no operation
// tests, and a fault shows in the final result instead (an infinity or a
// NaN; see extended_primitives.h). A hot loop evaluates that way and, where
// a result shows a fault, evaluates again with the tests, to find which
// operation faulted first.
//
// A NaN or infinite single (the calculation never holds one, but a caller
// could hand one in) breaks the bound. It cannot slip through: + - * of a
// NaN or an infinity give a NaN or an infinity, and every test that follows
// (a division tests its divisor and its quotient; toSingle, roundToWhole and
// floorWhole their operand) finds it and raises InvalidOperation, the fault
// of any operation on such an operand, still inside the same expression.
//
// The representation lives in x87_primitives.h or soft_primitives.h, as the
// build chooses (extended_primitives.h).

#include <algorithm>
#include <cstdint>
#include <utility>

#include "calc/extended_primitives.h"
#include "calc/fault.h"

namespace zepra {

using primitive::ExtendedBits;

// Throws ArithmeticFault{kind, FaultOperation::Unattributed}.
[[noreturn]] void raiseArithmeticFault(FaultKind kind);

inline constexpr int kSingleBoundExponent = 128;
inline constexpr int kExtendedBoundExponent = 16384;  // any finite extended value

// When the operations test for their faults: each as it goes, throwing
// before a faulting result is used (immediate), or none of them (deferred).
enum class FaultTests : std::uint8_t { immediate, deferred };

template <int kBoundExponent, FaultTests kTests = FaultTests::immediate>
class BoundedExtended;
using Extended = BoundedExtended<kExtendedBoundExponent>;

// The one way into and out of the representation, for the operations below.
struct ExtendedAccess {
  template <int kBoundExponent, FaultTests kTests>
  static primitive::Representation value(BoundedExtended<kBoundExponent, kTests> x) {
    return x.value_;
  }
  template <int kBoundExponent, FaultTests kTests = FaultTests::immediate>
  static BoundedExtended<kBoundExponent, kTests> make(primitive::Representation value) {
    return BoundedExtended<kBoundExponent, kTests>(value);
  }
  template <class Value>
  static Value accept(const primitive::Checked<Value>& checked) {
    if (checked.fault) [[unlikely]]
      raiseArithmeticFault(*checked.fault);
    return checked.value;
  }
};

template <int kBoundExponent, FaultTests kTests>
class BoundedExtended {
  static_assert(kBoundExponent <= kExtendedBoundExponent);

 public:
  BoundedExtended() = default;  // +0

  // A value known to lie within a tighter bound lies within a looser one.
  template <int kTighter>
  requires(kTighter < kBoundExponent) BoundedExtended(BoundedExtended<kTighter, kTests> x)
      : value_(ExtendedAccess::value(x)) {}

  // Any finite bit pattern, for tests and references. A NaN, an infinity or
  // an unnormal (leading bit clear, exponent not 0) is an InvalidOperation.
  static BoundedExtended fromBits(ExtendedBits bits) requires(kBoundExponent ==
                                                              kExtendedBoundExponent) {
    const unsigned biased = bits.signExponent & 0x7FFFu;
    if (biased == 0x7FFFu || (biased != 0 && (bits.significand >> 63) == 0)) {
      raiseArithmeticFault(FaultKind::InvalidOperation);
    }
    return BoundedExtended(primitive::fromBits(bits));
  }
  ExtendedBits bits() const { return primitive::toBits(value_); }

 private:
  friend struct ExtendedAccess;
  explicit BoundedExtended(primitive::Representation value) : value_(value) {}

  primitive::Representation value_{};
};

namespace extended_bounds {

inline constexpr int kLargestUntested = kExtendedBoundExponent - 1;

// The bound of a result whose exact value has |r| <= 2^exactBound.
constexpr int resultBound(int exactBound) {
  return exactBound <= kLargestUntested ? exactBound : kExtendedBoundExponent;
}

template <int kExactBound, FaultTests kTests, class Checked, class Untested>
[[gnu::always_inline]] inline BoundedExtended<resultBound(kExactBound), kTests> combine(
    Checked checked, Untested untested) {
  if constexpr (kExactBound <= kLargestUntested || kTests == FaultTests::deferred) {
    return ExtendedAccess::make<resultBound(kExactBound), kTests>(untested());
  } else {
    return ExtendedAccess::make<kExtendedBoundExponent>(ExtendedAccess::accept(checked()));
  }
}

}  // namespace extended_bounds

// A single enters the extended format exactly. As a function object, so that
// an expression written with `widen` can be evaluated with its tests put
// off: `constexpr Widen<FaultTests::deferred> widen;` in its scope.
template <FaultTests kTests>
struct Widen {
  BoundedExtended<kSingleBoundExponent, kTests> operator()(float x) const {
    return ExtendedAccess::make<kSingleBoundExponent, kTests>(primitive::fromSingle(x));
  }
};
inline BoundedExtended<kSingleBoundExponent> widen(float x) {
  return Widen<FaultTests::immediate>{}(x);
}

template <int kA, int kB, FaultTests kTests>
[[gnu::always_inline]] inline auto operator+(BoundedExtended<kA, kTests> a,
                                             BoundedExtended<kB, kTests> b) {
  const auto x = ExtendedAccess::value(a);
  const auto y = ExtendedAccess::value(b);
  return extended_bounds::combine<std::max(kA, kB) + 1, kTests>(
      [&]() __attribute__((always_inline)) { return primitive::add(x, y); },
      [&]() __attribute__((always_inline)) { return primitive::addUntested(x, y); });
}

template <int kA, int kB, FaultTests kTests>
[[gnu::always_inline]] inline auto operator-(BoundedExtended<kA, kTests> a,
                                             BoundedExtended<kB, kTests> b) {
  const auto x = ExtendedAccess::value(a);
  const auto y = ExtendedAccess::value(b);
  return extended_bounds::combine<std::max(kA, kB) + 1, kTests>(
      [&]() __attribute__((always_inline)) { return primitive::subtract(x, y); },
      [&]() __attribute__((always_inline)) { return primitive::subtractUntested(x, y); });
}

template <int kA, int kB, FaultTests kTests>
[[gnu::always_inline]] inline auto operator*(BoundedExtended<kA, kTests> a,
                                             BoundedExtended<kB, kTests> b) {
  const auto x = ExtendedAccess::value(a);
  const auto y = ExtendedAccess::value(b);
  return extended_bounds::combine<kA + kB, kTests>(
      [&]() __attribute__((always_inline)) { return primitive::multiply(x, y); },
      [&]() __attribute__((always_inline)) { return primitive::multiplyUntested(x, y); });
}

// Always tested, where tests are not put off: a divisor near zero leaves no
// useful bound.
template <int kA, int kB, FaultTests kTests>
[[gnu::always_inline]] inline BoundedExtended<kExtendedBoundExponent, kTests> operator/(
    BoundedExtended<kA, kTests> a, BoundedExtended<kB, kTests> b) {
  const auto x = ExtendedAccess::value(a);
  const auto y = ExtendedAccess::value(b);
  if constexpr (kTests == FaultTests::deferred) {
    return ExtendedAccess::make<kExtendedBoundExponent, kTests>(primitive::divideUntested(x, y));
  } else {
    return ExtendedAccess::make<kExtendedBoundExponent>(
        ExtendedAccess::accept(primitive::divide(x, y)));
  }
}

// x * x as one multiplication: exact for a single x (two 24-bit significands
// give at most 48 bits).
template <int kBoundExponent, FaultTests kTests>
[[gnu::always_inline]] inline auto square(BoundedExtended<kBoundExponent, kTests> x) {
  return x * x;
}

// The greatest whole number not above x, as an extended value, with no range
// limit and no rounding to single first. |floorWhole(x)| <= 2^K still holds
// (-2^K is itself whole).
template <int kBoundExponent>
[[gnu::always_inline]] inline BoundedExtended<kBoundExponent> floorWhole(
    BoundedExtended<kBoundExponent> x) {
  return ExtendedAccess::make<kBoundExponent>(
      ExtendedAccess::accept(primitive::floorWhole(ExtendedAccess::value(x))));
}

// The nearest whole number, ties to even (1374.5 -> 1374, -2.5 -> -2). Only
// -32768.5 <= x < 32767.5 round into the 16-bit range; any other x is an
// InvalidOperation.
template <int kBoundExponent>
[[gnu::always_inline]] inline std::int16_t roundToWhole(BoundedExtended<kBoundExponent> x) {
  return ExtendedAccess::accept(primitive::roundToWhole(ExtendedAccess::value(x)));
}

// roundToWhole(widen(x)) for a single x, without the detour through the
// extended format.
[[gnu::always_inline]] inline std::int16_t roundToWhole(float x) {
  return ExtendedAccess::accept(primitive::roundSingleToWhole(x));
}

// The same with the test put off: the result lies outside the 16-bit range
// exactly where roundToWhole faults.
[[gnu::always_inline]] inline std::int32_t roundToWholeUntested(float x) {
  return primitive::roundSingleToWholeUntested(x);
}
inline constexpr bool fitsSixteenBits(std::int32_t whole) {
  return whole >= -32768 && whole <= 32767;
}

// Rounds to single, to nearest, ties to even, with gradual underflow; the
// sign is kept when the result is zero. A rounded magnitude of 2^128 or more
// (|x| >= 2^128 - 2^103) is an Overflow.
template <int kBoundExponent, FaultTests kTests>
[[gnu::always_inline]] inline float toSingle(BoundedExtended<kBoundExponent, kTests> x) {
  if constexpr (kTests == FaultTests::deferred) {
    return primitive::toSingleUntested(ExtendedAccess::value(x));
  } else {
    return ExtendedAccess::accept(primitive::toSingle(ExtendedAccess::value(x)));
  }
}

// Runs `expression` (no arguments) and gives any ArithmeticFault it throws the
// model operation `operation`; the fault travels on unchanged otherwise.
// Always inlined: the handler costs nothing until a fault is thrown.
template <class Expression>
[[gnu::always_inline]] inline auto attributeFaults(FaultOperation operation,
                                                   Expression&& expression) {
  try {
    return std::forward<Expression>(expression)();
  } catch (ArithmeticFault& fault) {
    fault.operation = operation;
    throw;
  }
}

}  // namespace zepra

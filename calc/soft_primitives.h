#pragma once
// The extended primitives (extended_primitives.h) on zepra::soft::Float80,
// held as soft::Float80Fields (the sign and the exponent field apart, no
// packing between operations): exact integer arithmetic (soft_extended.h),
// the same on every processor. Each operation's faults come back as flags
// with its result and are mapped to FaultKind here; there is no processor
// state to set or to read.

#include "calc/extended_primitives.h"
#include "calc/soft_extended.h"

namespace zepra::primitive {

using Representation = soft::Float80Fields;

[[gnu::always_inline]] inline std::optional<FaultKind> faultOf(std::uint8_t faults) {
  if (faults == soft::kNoFault) [[likely]]
    return std::nullopt;
  if ((faults & soft::kInvalid) != 0) return FaultKind::InvalidOperation;
  if ((faults & soft::kDivisionByZero) != 0) return FaultKind::DivisionByZero;
  return FaultKind::Overflow;
}

inline bool isFinite(Representation x) { return x.field != 0x7FFF; }

[[gnu::always_inline]] inline Representation fromSingle(float x) { return soft::fieldsOfSingle(x); }

[[gnu::always_inline]] inline Checked<Representation> checked(const soft::FieldsResult& result) {
  return {result.value, faultOf(result.faults)};
}

[[gnu::always_inline]] inline Checked<Representation> add(Representation a, Representation b) {
  return checked(soft::add(a, b));
}
[[gnu::always_inline]] inline Checked<Representation> subtract(Representation a, Representation b) {
  return checked(soft::sub(a, b));
}
[[gnu::always_inline]] inline Checked<Representation> multiply(Representation a, Representation b) {
  return checked(soft::mul(a, b));
}
[[gnu::always_inline]] inline Checked<Representation> divide(Representation a, Representation b) {
  return checked(soft::div(a, b));
}

[[gnu::always_inline]] inline Representation addUntested(Representation a, Representation b) {
  return soft::add(a, b).value;
}
[[gnu::always_inline]] inline Representation subtractUntested(Representation a, Representation b) {
  return soft::sub(a, b).value;
}
[[gnu::always_inline]] inline Representation multiplyUntested(Representation a, Representation b) {
  return soft::mul(a, b).value;
}
[[gnu::always_inline]] inline Representation divideUntested(Representation a, Representation b) {
  return soft::div(a, b).value;
}
// An overflow gives the infinity of x's sign, a NaN a NaN.
[[gnu::always_inline]] inline float toSingleUntested(Representation x) {
  return soft::toSingle(x).value;
}

[[gnu::always_inline]] inline Checked<float> toSingle(Representation x) {
  if (!isFinite(x)) [[unlikely]]
    return {0.0f, FaultKind::InvalidOperation};
  const soft::SingleResult result = soft::toSingle(x);
  if (result.overflow) [[unlikely]]
    return {0.0f, FaultKind::Overflow};
  return {result.value, std::nullopt};
}

inline Checked<Representation> floorWhole(Representation x) {
  if (!isFinite(x)) [[unlikely]]
    return {x, FaultKind::InvalidOperation};
  return {soft::fieldsOf(soft::floorWhole(soft::float80Of(x))), std::nullopt};
}

inline Checked<std::int16_t> roundToWhole(Representation x) {
  const soft::WholeResult result = soft::roundToWhole(soft::float80Of(x));
  if (result.invalid) [[unlikely]]
    return {0, FaultKind::InvalidOperation};
  return {result.value, std::nullopt};
}

[[gnu::always_inline]] inline Checked<std::int16_t> roundSingleToWhole(float x) {
  const soft::WholeResult result = soft::roundSingleToWhole(x);
  if (result.invalid) [[unlikely]]
    return {0, FaultKind::InvalidOperation};
  return {result.value, std::nullopt};
}

// The nearest whole number of a single, ties to even, as a 32-bit whole
// number; outside the 16-bit range where roundSingleToWhole faults.
[[gnu::always_inline]] inline std::int32_t roundSingleToWholeUntested(float x) {
  const soft::WholeResult result = soft::roundSingleToWhole(x);
  return result.invalid ? std::int32_t{-32769} : result.value;
}

inline ExtendedBits toBits(Representation x) {
  const soft::Float80 bits = soft::float80Of(x);
  return {bits.significand, bits.signExponent};
}
// Not for an unnormal, which would come back as a NaN (BoundedExtended
// refuses one before).
inline Representation fromBits(ExtendedBits bits) {
  return soft::fieldsOf({bits.significand, bits.signExponent});
}

}  // namespace zepra::primitive

#pragma once
// The coil model: a multi-layer air-core coil of round wire wound in whole
// layers on a cylindrical form, with Wheeler's multi-layer formula. Lengths
// are in inches, inductances in microhenries, resistances in ohms.
//
// Every operation takes singles, evaluates its expression in the extended
// format with the grouping written beside it, and rounds to single once at
// the end. A fault throws ArithmeticFault naming the operation.

#include "calc/extended.h"

namespace zepra {

// The three answers in the model's units, each a single. Filled once from the
// answers and never changed; no field is checked for range or sign.
struct CoilInputs {
  float targetInductanceUh = 0;
  float wireDiameterIn = 0;
  float formDiameterIn = 0;
};

// The constants enter every formula at their single values:
//   kPi            3.1415927    -> 3.1415927410125732421875         (40490FDB)
//   kConductivity  1473061.875  -> exact; copper, siemens per inch  (49B3D12F)
//   kMmPerInch     25.4         -> 25.3999996185302734375           (41CB3333)
//   kWheelerFactor 0.2          -> 0.20000000298023223876953125     (3E4CCCCD)
inline constexpr float kPi = 3.1415927f;
inline constexpr float kConductivity = 1473061.875f;
inline constexpr float kMmPerInch = 25.4f;
inline constexpr float kWheelerFactor = 0.2f;
// Microhenries per millihenry; millimetres per metre.
inline constexpr float kThousand = 1000.0f;

// The expressions of the model operations in the extended format, with their
// grouping, before the final rounding to single. They throw ArithmeticFault
// (Unattributed).
namespace unrounded {

// a * 1000: millihenries to microhenries.
inline auto convertInductance(float answerMh) { return widen(answerMh) * widen(kThousand); }
// a / kMmPerInch: millimetres to inches.
inline auto convertDiameter(float answerMm) { return widen(answerMm) / widen(kMmPerInch); }
// d = (w * n) + f
inline auto meanDiameter(float wireDiameterIn, float layerCount, float formDiameterIn) {
  return (widen(wireDiameterIn) * widen(layerCount)) + widen(formDiameterIn);
}
// c = n * w
inline auto windingDepth(float layerCount, float wireDiameterIn) {
  return widen(layerCount) * widen(wireDiameterIn);
}
// b = (N * w) / n
template <FaultTests kTests = FaultTests::immediate>
inline auto windingLength(float turnCount, float wireDiameterIn, float layerCount) {
  constexpr Widen<kTests> widen;
  return (widen(turnCount) * widen(wireDiameterIn)) / widen(layerCount);
}
// L = ((square(d) * kWheelerFactor) * square(N)) / (((3 * d) + (9 * b)) + (10 * c)),
// microhenries: Wheeler's 0.8 a^2 N^2 / (6a + 9b + 10c) with the mean radius
// a = d / 2.
//
// The terms of d and c alone come first, so that a turn search, where only N
// and b change, computes them once (the same operations on the same values:
// the same figures).
template <FaultTests kTests = FaultTests::immediate>
inline auto wheelerFixedTerms(float meanDiameterIn, float windingDepthIn) {
  constexpr Widen<kTests> widen;
  const auto d = widen(meanDiameterIn);
  struct {
    decltype(square(d) * widen(kWheelerFactor)) scaledSquare;  // square(d) * kWheelerFactor
    decltype(widen(3) * d) threeD;                             // 3 * d
    decltype(widen(10) * widen(windingDepthIn)) tenC;          // 10 * c
  } terms{square(d) * widen(kWheelerFactor), widen(3) * d, widen(10) * widen(windingDepthIn)};
  return terms;
}
template <FaultTests kTests = FaultTests::immediate, class FixedTerms>
[[gnu::always_inline]] inline auto wheelerInductance(const FixedTerms& fixed, float turnCount,
                                                     float windingLengthIn) {
  constexpr Widen<kTests> widen;
  const auto numerator = fixed.scaledSquare * square(widen(turnCount));
  const auto denominator = (fixed.threeD + (widen(9) * widen(windingLengthIn))) + fixed.tenC;
  return numerator / denominator;
}
template <FaultTests kTests = FaultTests::immediate>
inline auto wheelerInductance(float meanDiameterIn, float turnCount, float windingLengthIn,
                              float windingDepthIn) {
  return wheelerInductance<kTests>(wheelerFixedTerms<kTests>(meanDiameterIn, windingDepthIn),
                                   turnCount, windingLengthIn);
}
// l = (N * d) * kPi, inches
inline auto wireLength(float turnCount, float meanDiameterIn) {
  return (widen(turnCount) * widen(meanDiameterIn)) * widen(kPi);
}
// A = square(w / 2) * kPi, square inches
inline auto wireCrossSection(float wireDiameterIn) {
  return square(widen(wireDiameterIn) / widen(2)) * widen(kPi);
}
// R = (1 / (A * kConductivity)) * l, ohms: the reciprocal times the length,
// not the length divided (the two differ in the last bits).
inline auto dcResistance(float wireCrossSectionSqIn, float wireLengthIn) {
  return (widen(1) / (widen(wireCrossSectionSqIn) * widen(kConductivity))) * widen(wireLengthIn);
}

}  // namespace unrounded

// toSingle(expression()), any fault naming `operation`.
template <class Expression>
[[gnu::always_inline]] inline float rounded(FaultOperation operation, Expression expression) {
  return attributeFaults(operation, [&] { return toSingle(expression()); });
}

// The model operations: each is toSingle of its expression above, and a
// fault names the operation. Faults that can arise: convertInductance
// overflows above about 3.4028235E+35 mH; convertDiameter never faults;
// wheelerInductance gives InvalidOperation for 0 / 0 (d, b and c all zero)
// and DivisionByZero for x / 0; dcResistance gives DivisionByZero for a zero
// cross-section.
inline float convertInductance(float answerMh) {
  return rounded(FaultOperation::ConvertInductance,
                 [&] { return unrounded::convertInductance(answerMh); });
}
inline float convertDiameter(float answerMm) {
  return rounded(FaultOperation::ConvertDiameter,
                 [&] { return unrounded::convertDiameter(answerMm); });
}
inline float meanDiameter(float wireDiameterIn, float layerCount, float formDiameterIn) {
  return rounded(FaultOperation::MeanDiameter, [&] {
    return unrounded::meanDiameter(wireDiameterIn, layerCount, formDiameterIn);
  });
}
inline float windingDepth(float layerCount, float wireDiameterIn) {
  return rounded(FaultOperation::WindingDepth,
                 [&] { return unrounded::windingDepth(layerCount, wireDiameterIn); });
}
[[gnu::always_inline]] inline float windingLength(float turnCount, float wireDiameterIn,
                                                  float layerCount) {
  return rounded(FaultOperation::WindingLength,
                 [&] { return unrounded::windingLength(turnCount, wireDiameterIn, layerCount); });
}
[[gnu::always_inline]] inline float wheelerInductance(float meanDiameterIn, float turnCount,
                                                      float windingLengthIn, float windingDepthIn) {
  return rounded(FaultOperation::WheelerInductance, [&] {
    return unrounded::wheelerInductance(meanDiameterIn, turnCount, windingLengthIn, windingDepthIn);
  });
}
inline float wireLength(float turnCount, float meanDiameterIn) {
  return rounded(FaultOperation::WireLength,
                 [&] { return unrounded::wireLength(turnCount, meanDiameterIn); });
}
inline float wireCrossSection(float wireDiameterIn) {
  return rounded(FaultOperation::WireCrossSection,
                 [&] { return unrounded::wireCrossSection(wireDiameterIn); });
}
inline float dcResistance(float wireCrossSectionSqIn, float wireLengthIn) {
  return rounded(FaultOperation::DcResistance,
                 [&] { return unrounded::dcResistance(wireCrossSectionSqIn, wireLengthIn); });
}

}  // namespace zepra

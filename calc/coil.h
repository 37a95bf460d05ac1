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
// grouping, before the final rounding to single. Each operation below is
// toSingle of its expression. They throw ArithmeticFault (Unattributed).
namespace unrounded {

inline auto convertInductance(float answerMh) { return widen(answerMh) * widen(kThousand); }
inline auto convertDiameter(float answerMm) { return widen(answerMm) / widen(kMmPerInch); }
inline auto meanDiameter(float wireDiameterIn, float layerCount, float formDiameterIn) {
  return (widen(wireDiameterIn) * widen(layerCount)) + widen(formDiameterIn);
}
inline auto windingDepth(float layerCount, float wireDiameterIn) {
  return widen(layerCount) * widen(wireDiameterIn);
}
inline auto windingLength(float turnCount, float wireDiameterIn, float layerCount) {
  return (widen(turnCount) * widen(wireDiameterIn)) / widen(layerCount);
}
inline auto wheelerInductance(float meanDiameterIn, float turnCount, float windingLengthIn,
                              float windingDepthIn) {
  const auto d = widen(meanDiameterIn);
  const auto numerator = (square(d) * widen(kWheelerFactor)) * square(widen(turnCount));
  const auto denominator =
      ((widen(3) * d) + (widen(9) * widen(windingLengthIn))) + (widen(10) * widen(windingDepthIn));
  return numerator / denominator;
}
inline auto wireLength(float turnCount, float meanDiameterIn) {
  return (widen(turnCount) * widen(meanDiameterIn)) * widen(kPi);
}
inline auto wireCrossSection(float wireDiameterIn) {
  return square(widen(wireDiameterIn) / widen(2)) * widen(kPi);
}
inline auto dcResistance(float wireCrossSectionSqIn, float wireLengthIn) {
  return (widen(1) / (widen(wireCrossSectionSqIn) * widen(kConductivity))) * widen(wireLengthIn);
}

}  // namespace unrounded

// The two operations of the turn search's inner loop are inline.

// toSingle(a * 1000): millihenries to microhenries. Overflow above about
// 3.4028235E+35 mH.
float convertInductance(float answerMh);
// toSingle(a / kMmPerInch): millimetres to inches. Never faults.
float convertDiameter(float answerMm);

// d = toSingle((w * n) + f)
float meanDiameter(float wireDiameterIn, float layerCount, float formDiameterIn);
// c = toSingle(n * w)
float windingDepth(float layerCount, float wireDiameterIn);
// b = toSingle((N * w) / n)
[[gnu::always_inline]] inline float windingLength(float turnCount, float wireDiameterIn,
                                                  float layerCount) {
  return attributeFaults(FaultOperation::WindingLength, [&] {
    return toSingle(unrounded::windingLength(turnCount, wireDiameterIn, layerCount));
  });
}
// L = toSingle(((square(d) * kWheelerFactor) * square(N))
//              / (((3 * d) + (9 * b)) + (10 * c))), microhenries: Wheeler's
// 0.8 a^2 N^2 / (6a + 9b + 10c) with the mean radius a = d / 2.
// 0 / 0 (d, b and c all zero) is an InvalidOperation; x / 0 a DivisionByZero.
[[gnu::always_inline]] inline float wheelerInductance(float meanDiameterIn, float turnCount,
                                                      float windingLengthIn, float windingDepthIn) {
  return attributeFaults(FaultOperation::WheelerInductance, [&] {
    return toSingle(
        unrounded::wheelerInductance(meanDiameterIn, turnCount, windingLengthIn, windingDepthIn));
  });
}
// l = toSingle((N * d) * kPi), inches
float wireLength(float turnCount, float meanDiameterIn);
// A = toSingle(square(w / 2) * kPi), square inches
float wireCrossSection(float wireDiameterIn);
// R = toSingle((1 / (A * kConductivity)) * l), ohms: the reciprocal times the
// length, not the length divided (the two differ in the last bits). A zero
// cross-section is a DivisionByZero.
float dcResistance(float wireCrossSectionSqIn, float wireLengthIn);

}  // namespace zepra

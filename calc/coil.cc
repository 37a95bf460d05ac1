#include "calc/coil.h"

namespace zepra {

float convertInductance(float answerMh) {
  return attributeFaults(FaultOperation::ConvertInductance,
                         [&] { return toSingle(widen(answerMh) * widen(kThousand)); });
}

float convertDiameter(float answerMm) {
  return attributeFaults(FaultOperation::ConvertDiameter,
                         [&] { return toSingle(widen(answerMm) / widen(kMmPerInch)); });
}

float meanDiameter(float wireDiameterIn, float layerCount, float formDiameterIn) {
  return attributeFaults(FaultOperation::MeanDiameter, [&] {
    return toSingle((widen(wireDiameterIn) * widen(layerCount)) + widen(formDiameterIn));
  });
}

float windingDepth(float layerCount, float wireDiameterIn) {
  return attributeFaults(FaultOperation::WindingDepth,
                         [&] { return toSingle(widen(layerCount) * widen(wireDiameterIn)); });
}

float windingLength(float turnCount, float wireDiameterIn, float layerCount) {
  return attributeFaults(FaultOperation::WindingLength, [&] {
    return toSingle((widen(turnCount) * widen(wireDiameterIn)) / widen(layerCount));
  });
}

float wheelerInductance(float meanDiameterIn, float turnCount, float windingLengthIn,
                        float windingDepthIn) {
  return attributeFaults(FaultOperation::WheelerInductance, [&] {
    const Extended d = widen(meanDiameterIn);
    const Extended numerator = (square(d) * widen(kWheelerFactor)) * square(widen(turnCount));
    const Extended denominator = ((widen(3.0f) * d) + (widen(9.0f) * widen(windingLengthIn))) +
                                 (widen(10.0f) * widen(windingDepthIn));
    return toSingle(numerator / denominator);
  });
}

float wireLength(float turnCount, float meanDiameterIn) {
  return attributeFaults(FaultOperation::WireLength, [&] {
    return toSingle((widen(turnCount) * widen(meanDiameterIn)) * widen(kPi));
  });
}

float wireCrossSection(float wireDiameterIn) {
  return attributeFaults(FaultOperation::WireCrossSection, [&] {
    return toSingle(square(widen(wireDiameterIn) / widen(2.0f)) * widen(kPi));
  });
}

float dcResistance(float wireCrossSectionSqIn, float wireLengthIn) {
  return attributeFaults(FaultOperation::DcResistance, [&] {
    return toSingle((widen(1.0f) / (widen(wireCrossSectionSqIn) * widen(kConductivity))) *
                    widen(wireLengthIn));
  });
}

}  // namespace zepra

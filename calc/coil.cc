/*
 * Each operation evaluates its extended expression and rounds it to single inside one
 * attributeFaults call, so a fault in either step carries that operation's name.
 */
#include "calc/coil.h"

namespace zepra {

float convertInductance(float answerMh) {
  return attributeFaults(FaultOperation::ConvertInductance,
                         [&] { return toSingle(unrounded::convertInductance(answerMh)); });
}

float convertDiameter(float answerMm) {
  return attributeFaults(FaultOperation::ConvertDiameter,
                         [&] { return toSingle(unrounded::convertDiameter(answerMm)); });
}

float meanDiameter(float wireDiameterIn, float layerCount, float formDiameterIn) {
  return attributeFaults(FaultOperation::MeanDiameter, [&] {
    return toSingle(unrounded::meanDiameter(wireDiameterIn, layerCount, formDiameterIn));
  });
}

float windingDepth(float layerCount, float wireDiameterIn) {
  return attributeFaults(FaultOperation::WindingDepth, [&] {
    return toSingle(unrounded::windingDepth(layerCount, wireDiameterIn));
  });
}

float wireLength(float turnCount, float meanDiameterIn) {
  return attributeFaults(FaultOperation::WireLength, [&] {
    return toSingle(unrounded::wireLength(turnCount, meanDiameterIn));
  });
}

float wireCrossSection(float wireDiameterIn) {
  // Halving is a division, which leaves no useful bound, so the square and the product with kPi
  // are tested at run time too.
  return attributeFaults(FaultOperation::WireCrossSection,
                         [&] { return toSingle(unrounded::wireCrossSection(wireDiameterIn)); });
}

float dcResistance(float wireCrossSectionSqIn, float wireLengthIn) {
  // A zero cross-section faults at the reciprocal, before the length is multiplied in, so even a
  // zero length gives a fault.
  return attributeFaults(FaultOperation::DcResistance, [&] {
    return toSingle(unrounded::dcResistance(wireCrossSectionSqIn, wireLengthIn));
  });
}

}  // namespace zepra

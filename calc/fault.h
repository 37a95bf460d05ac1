#pragma once
// Arithmetic faults: the three conditions that stop a calculation.

#include <cstdint>

namespace zepra {

enum class FaultKind : std::uint8_t {
  DivisionByZero,    // a non-zero value divided by zero
  InvalidOperation,  // 0 / 0, roundToWhole out of range, an operation on a NaN
  Overflow,          // beyond the extended range, or a store beyond the single range
};

// The operation of the coil model in which a fault arose. Together with the
// running step it names the place of the failure in a report.
enum class FaultOperation : std::uint8_t {
  Unattributed = 0,  // an extended operation not (yet) inside a model operation
  ConvertInductance = 1,
  ConvertDiameter,
  MeanDiameter,
  WindingDepth,
  WindingLength,
  WheelerInductance,
  WireLength,
  WireCrossSection,
  DcResistance,
  TurnMidpoint,
  RoundToWhole,
  LayerIncrement,
  ReportFigure,
};

// Thrown before the faulting result is stored or used.
struct ArithmeticFault {
  FaultKind kind;
  FaultOperation operation;
};

}  // namespace zepra

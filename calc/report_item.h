#pragma once
// The figures of the finished coil's report, by name; search.h computes them
// (reportFigure). Light on purpose: the texts name the items, not the search.

namespace zepra {

// The figures a report line can print, in the English report's order.
enum class ReportItem {
  OverallDiameter,   // toSingle((((w * n) * 2) + f) * kMmPerInch), mm
  MeanDiameter,      // toSingle(kMmPerInch * d), mm
  WindingDepth,      // toSingle((n * w) * kMmPerInch), mm (not the stored depth)
  WindingLength,     // toSingle(kMmPerInch * b), mm
  WireLength,        // toSingle((l * kMmPerInch) / 1000), m
  LayerCount,        // n
  TurnCount,         // N
  TurnsPerLayer,     // toSingle(floorWhole(N / n)): rounded down
  ActualInductance,  // toSingle(L / 1000), mH
  DcResistance,      // R, ohms
};

}  // namespace zepra

#include "calc/search.h"

namespace zepra {

float nextLayerCount(float layerCount) {
  return attributeFaults(FaultOperation::LayerIncrement,
                         [&] { return toSingle(unrounded::nextLayerCount(layerCount)); });
}

Extended unrounded::reportFigure(const CoilReport& report, ReportItem item) {
  const auto w = widen(report.wireDiameterIn);
  const auto n = widen(report.layerCount);
  const auto mmPerInch = widen(kMmPerInch);
  switch (item) {
    case ReportItem::OverallDiameter:
      return (((w * n) * widen(2)) + widen(report.formDiameterIn)) * mmPerInch;
    case ReportItem::MeanDiameter:
      return mmPerInch * widen(report.meanDiameterIn);
    case ReportItem::WindingDepth:
      return (n * w) * mmPerInch;
    case ReportItem::WindingLength:
      return mmPerInch * widen(report.windingLengthIn);
    case ReportItem::WireLength:
      return (widen(report.wireLengthIn) * mmPerInch) / widen(kThousand);
    case ReportItem::LayerCount:
      return n;
    case ReportItem::TurnCount:
      return widen(report.turnCount);
    case ReportItem::TurnsPerLayer:
      return floorWhole(widen(report.turnCount) / n);
    case ReportItem::ActualInductance:
      return widen(report.inductanceUh) / widen(kThousand);
    case ReportItem::DcResistance:
      return widen(report.dcResistanceOhm);
  }
  return Extended();
}

float reportFigure(const CoilReport& report, ReportItem item) {
  return attributeFaults(FaultOperation::ReportFigure,
                         [&] { return toSingle(unrounded::reportFigure(report, item)); });
}

}  // namespace zepra

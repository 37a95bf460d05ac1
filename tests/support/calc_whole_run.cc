#include "tests/support/calc_whole_run.h"

#include "calc/search.h"

namespace zepra {

reference::DesignOutcome runCalculation(float answerMh, float wireMm, float formMm) {
  constexpr StepLine kConvertInductance = 215;
  constexpr StepLine kConvertWire = 225;
  constexpr StepLine kConvertForm = 235;
  constexpr StepLine kTurnLimitMessage = 540;
  constexpr StepLine kReportLines[] = {815, 820, 830, 840, 850, 860, 870, 880, 890, 900};

  reference::DesignOutcome out;
  StepGate gate;
  SearchState state;
  try {
    CoilInputs inputs;
    gate.enter(kConvertInductance);
    inputs.targetInductanceUh = convertInductance(answerMh);
    gate.enter(kConvertWire);
    inputs.wireDiameterIn = convertDiameter(wireMm);
    gate.enter(kConvertForm);
    inputs.formDiameterIn = convertDiameter(formMm);
    searchLayers(inputs, state, gate, [&] { out.layerCountsTried.push_back(state.layerCount); });
    gate.enter(kTurnLimitMessage);
    if (state.turnCount <= kTurnLimit) {
      const CoilReport report = finishDesign(inputs, state, gate);
      for (int item = 0; item < 10; ++item) {
        gate.enter(kReportLines[item]);
        out.figures.push_back(reportFigure(report, static_cast<ReportItem>(item)));
      }
      out.reported = true;
    }
  } catch (const ArithmeticFault& fault) {
    out.fault = fault;
    out.faultLine = gate.line();
  }
  out.layerCount = state.layerCount;
  out.turnCount = state.turnCount;
  out.windingLengthIn = state.windingLengthIn;
  out.inductanceUh = state.inductanceUh;
  out.turnLimitHit = state.turnLimitHit;
  return out;
}

}  // namespace zepra

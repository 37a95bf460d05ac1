/*
 * Runs the calculation under test through its own functions and collects the result in the same
 * outcome type that the reference fills, so the two can be compared field by field. The search
 * state and the gate live outside the try block, so what they hold at a fault can still be copied
 * out.
 */
#include "tests/support/calc_design.h"

#include "calc/search.h"

namespace zepra {

reference::DesignOutcome designOf(float answerMh, float wireMm, float formMm) {
  reference::DesignOutcome out;
  StepGate gate;
  SearchState state;
  bool inFigures = false;
  try {
    const CoilInputs inputs{convertInductance(answerMh), convertDiameter(wireMm),
                            convertDiameter(formMm)};
    searchLayers(inputs, state, gate, [&] { out.layerCountsTried.push_back(state.layerCount); });
    if (state.turnCount <= kTurnLimit) {
      const CoilReport report = finishDesign(inputs, state, gate);
      inFigures = true;
      for (int item = 0; item < 10; ++item) {
        out.figures.push_back(reportFigure(report, static_cast<ReportItem>(item)));
      }
      out.reported = true;
    }
  } catch (const ArithmeticFault& fault) {
    out.fault = fault;
    // Figures are computed after the last gated step, whose line would otherwise be reported here.
    out.faultLine = inFigures ? 0 : gate.line();
  }
  out.layerCount = state.layerCount;
  out.turnCount = state.turnCount;
  out.windingLengthIn = state.windingLengthIn;
  out.inductanceUh = state.inductanceUh;
  out.turnLimitHit = state.turnLimitHit;
  return out;
}

}  // namespace zepra

#include "calc/search.h"

namespace zepra {

namespace {

// Step `step` of the turn loop: the break check, then `body`. The loop enters
// its steps lazily (StepGate::LazySteps), so a fault that leaves `body`
// records the step's line on its way out.
template <class Body>
[[gnu::always_inline]] inline auto turnStep(StepGate::LazySteps& steps, StepLine step,
                                            Body&& body) {
  steps.enter(step);
  try {
    return body();
  } catch (const ArithmeticFault&) {
    steps.record(step);
    throw;
  }
}

}  // namespace

// Flattened: every operation of the loop is inlined, so that nothing but the
// arithmetic and its tests is left on the path of an evaluation.
[[gnu::flatten]] void searchTurns(const CoilInputs& inputs, SearchState& state, StepGate& gate) {
  // Every step stores into the state as it goes; the locals only spare the
  // reloads.
  const float target = inputs.targetInductanceUh;
  const float w = inputs.wireDiameterIn;
  const float n = state.layerCount;
  const float d = state.meanDiameterIn;
  gate.enter(line::kTurnBounds);
  float low = state.turnsLow = kTurnsLowStart;
  float high = state.turnsHigh = kTurnsHighStart;
  const float c = state.windingDepthIn = windingDepth(n, w);
  state.turnLimitHit = false;
  StepGate::LazySteps steps(gate);
  for (;;) {
    const float turns = turnStep(steps, line::kTurnMidpoint,
                                 [&] { return state.turnCount = turnMidpoint(low, high); });
    const float b = turnStep(steps, line::kTurnWindingLength,
                             [&] { return state.windingLengthIn = windingLength(turns, w, n); });
    const float inductance = turnStep(steps, line::kTurnInductance, [&] {
      return state.inductanceUh = wheelerInductance(d, turns, b, c);
    });
    if (turnStep(steps, line::kTurnRoundedBounds,
                 [&] { return wholeTurns(high) == wholeTurns(low); })) {
      break;
    }
    steps.enter(line::kTurnLowLimit);
    if (low >= kTurnLimit) {
      state.turnLimitHit = true;
      break;
    }
    steps.enter(line::kTurnBelowTarget);
    if (inductance < target) {
      if (turns == low) break;  // stuck
      low = state.turnsLow = turns;
      continue;
    }
    steps.enter(line::kTurnAboveTarget);
    if (inductance > target) {
      if (turns == high) break;  // stuck
      high = state.turnsHigh = turns;
      continue;
    }
    break;  // the target itself
  }
  gate.enter(line::kTurnReturn);
}

void searchLayers(const CoilInputs& inputs, SearchState& state, StepGate& gate,
                  const std::function<void()>& progress) {
  gate.enter(line::kLayerCountSet);
  state.layerCount = 1;
  for (;;) {
    gate.enter(line::kMeanDiameter);
    state.meanDiameterIn =
        meanDiameter(inputs.wireDiameterIn, state.layerCount, inputs.formDiameterIn);
    gate.enter(line::kProgressDot);
    progress();
    gate.enter(line::kTurnSearchCall);
    searchTurns(inputs, state, gate);
    gate.enter(line::kTurnLimitTest);
    if (state.turnLimitHit) {
      state.layerCount = nextLayerCount(state.layerCount);
      if (state.layerCount < kLayerLimit) continue;
    }
    gate.enter(line::kWindingLengthTest);
    if (state.windingLengthIn > kMaxWindingLengthIn) {
      const float next = nextLayerCount(state.layerCount);
      if (next == state.layerCount) return;  // 16777216 layers
      state.layerCount = next;
      continue;
    }
    return;
  }
}

CoilReport finishDesign(const CoilInputs& inputs, SearchState& state, StepGate& gate) {
  CoilReport report;
  report.layerCount = state.layerCount;
  report.meanDiameterIn = state.meanDiameterIn;
  report.wireDiameterIn = inputs.wireDiameterIn;
  report.formDiameterIn = inputs.formDiameterIn;

  gate.enter(line::kFinishTurns);
  state.turnCount = static_cast<float>(wholeTurns(state.turnCount));
  state.windingLengthIn = windingLength(state.turnCount, inputs.wireDiameterIn, state.layerCount);
  state.inductanceUh = wheelerInductance(state.meanDiameterIn, state.turnCount,
                                         state.windingLengthIn, state.windingDepthIn);
  report.turnCount = state.turnCount;
  report.windingLengthIn = state.windingLengthIn;
  report.inductanceUh = state.inductanceUh;

  gate.enter(line::kFinishWireLength);
  report.wireLengthIn = wireLength(report.turnCount, report.meanDiameterIn);
  gate.enter(line::kFinishCrossSection);
  report.wireCrossSectionSqIn = wireCrossSection(inputs.wireDiameterIn);
  gate.enter(line::kFinishResistance);
  report.dcResistanceOhm = dcResistance(report.wireCrossSectionSqIn, report.wireLengthIn);
  return report;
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
  return rounded(FaultOperation::ReportFigure,
                 [&] { return unrounded::reportFigure(report, item); });
}

}  // namespace zepra

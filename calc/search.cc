#include "calc/search.h"

#include <cmath>
#include <limits>

#include "calc/double_forms.h"

namespace zepra {

namespace {

// The figures of one pass of the turn loop.
struct TurnPass {
  float turns;          // the midpoint
  float windingLength;  // for `turns`
  float inductance;     // for `turns`
  bool boundsMeet;      // both bounds round to the same whole number
  bool faultFree;       // untestedPass found no fault
};

// The invariants of a turn search, with the terms of the inductance that
// depend on them alone, computed once with the tests put off (only a pass
// without tests uses them).
struct TurnSearch {
  float w;  // the wire diameter
  float n;  // the layer count
  float d;  // the mean diameter
  float c;  // the winding depth
  decltype(unrounded::wheelerFixedTerms<FaultTests::deferred>(0, 0)) fixed =
      unrounded::wheelerFixedTerms<FaultTests::deferred>(d, c);
};

bool isFinite(float x) { return std::fabs(x) < std::numeric_limits<float>::infinity(); }

// Where the extended format is in software, a pass takes its midpoint, its
// winding length and its inductance from double arithmetic wherever that
// gives the same single (double_forms.h): a few of the processor's
// operations instead of fifteen in software. The x87 does the extended
// operations as fast.
constexpr bool kDoubleForms = ZEPRA_SOFT_EXTENDED != 0;

[[gnu::always_inline]] inline float untestedMidpoint(float low, float high) {
  if constexpr (kDoubleForms) {
    if (const auto midpoint = double_forms::turnMidpoint(low, high)) [[likely]] return *midpoint;
  }
  return toSingle(unrounded::turnMidpoint<FaultTests::deferred>(low, high));
}

[[gnu::always_inline]] inline float untestedInductance(const TurnSearch& search, float turns,
                                                       float windingLength) {
  if constexpr (kDoubleForms) {
    if (const auto inductance =
            double_forms::wheelerInductance(search.d, turns, windingLength, search.c)) [[likely]] {
      return *inductance;
    }
  }
  return toSingle(
      unrounded::wheelerInductance<FaultTests::deferred>(search.fixed, turns, windingLength));
}

[[gnu::always_inline]] inline float untestedWindingLength(float turns, float wire, float layers) {
  if constexpr (kDoubleForms) return double_forms::windingLength(turns, wire, layers);
  return toSingle(unrounded::windingLength<FaultTests::deferred>(turns, wire, layers));
}

// One pass with the fault tests put off to its end. A fault shows in the
// results: an infinity or a NaN carries on through every later operation but
// a division by it, and the only divisors are the layer count and a sum of
// the mean diameter, the winding depth and the winding length, itself a
// result; a bound outside the 16-bit range rounds outside it. So where the
// invariants are finite, a fault-free pass has three finite singles and two
// whole numbers of 16 bits. The singles are tested by their sum, which is
// finite where they are (or, rarely, overflows where they are huge: that
// pass is then only evaluated again with the tests, to the same figures).
[[gnu::always_inline]] inline TurnPass untestedPass(const TurnSearch& search, float low,
                                                    float high) {
  TurnPass pass{};
  pass.turns = untestedMidpoint(low, high);
  pass.windingLength = untestedWindingLength(pass.turns, search.w, search.n);
  pass.inductance = untestedInductance(search, pass.turns, pass.windingLength);
  const std::int32_t wholeHigh = roundToWholeUntested(high);
  const std::int32_t wholeLow = roundToWholeUntested(low);
  pass.boundsMeet = wholeHigh == wholeLow;
  pass.faultFree = isFinite(pass.turns + pass.windingLength + pass.inductance) &&
                   fitsSixteenBits(wholeHigh) && fitsSixteenBits(wholeLow);
  return pass;
}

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

// The pass step by step, every operation tested, each step storing its
// figure: the first fault throws, from its own step.
[[gnu::noinline, gnu::cold]] TurnPass testedPass(const TurnSearch& search, float low, float high,
                                                 SearchState& state, StepGate::LazySteps& steps) {
  TurnPass pass{};
  pass.turns = turnStep(steps, line::kTurnMidpoint,
                        [&] { return state.turnCount = turnMidpoint(low, high); });
  pass.windingLength = turnStep(steps, line::kTurnWindingLength, [&] {
    return state.windingLengthIn = windingLength(pass.turns, search.w, search.n);
  });
  pass.inductance = turnStep(steps, line::kTurnInductance, [&] {
    return state.inductanceUh =
               wheelerInductance(search.d, pass.turns, pass.windingLength, search.c);
  });
  pass.boundsMeet = turnStep(steps, line::kTurnRoundedBounds,
                             [&] { return wholeTurns(high) == wholeTurns(low); });
  return pass;
}

}  // namespace

// Flattened: every operation of the loop is inlined, so that nothing but the
// arithmetic and its tests is left on the path of an evaluation. A pass is
// evaluated with its tests put off, then its steps are entered and its
// figures stored in their order; only a pass that shows a fault is evaluated
// again step by step with every test, to find which operation faulted first.
//
// Never inlined into the layer search: a WebAssembly engine compiles a
// function first with its quick baseline compiler and moves a hot one to its
// optimising compiler between calls, never within a call that is running. As
// a function of its own, called once per layer count, the turn search is
// optimised after its first layer counts; inlined into the layer search,
// which is called once, it would run the whole search as baseline code
// (README's Speed section has the figures).
[[gnu::flatten, gnu::noinline]] void searchTurns(const CoilInputs& inputs, SearchState& state, StepGate& gate) {
  // Every step stores into the state as it goes; the locals only spare the
  // reloads.
  const float target = inputs.targetInductanceUh;
  gate.enter(line::kTurnBounds);
  float low = state.turnsLow = kTurnsLowStart;
  float high = state.turnsHigh = kTurnsHighStart;
  const TurnSearch search{inputs.wireDiameterIn, state.layerCount, state.meanDiameterIn,
                          state.windingDepthIn = windingDepth(state.layerCount,
                                                              inputs.wireDiameterIn)};
  state.turnLimitHit = false;
  // A NaN or infinite invariant (never one of the program's) is met by the
  // tests alone.
  const bool untested =
      isFinite(search.w) && isFinite(search.n) && isFinite(search.d) && isFinite(search.c);
  StepGate::LazySteps steps(gate);
  for (;;) {
    steps.watch();
    TurnPass pass = untestedPass(search, low, high);
    if (!(untested && pass.faultFree)) [[unlikely]] {
      pass = testedPass(search, low, high, state, steps);
    } else {
      steps.enter(line::kTurnMidpoint);
      state.turnCount = pass.turns;
      steps.enter(line::kTurnWindingLength);
      state.windingLengthIn = pass.windingLength;
      steps.enter(line::kTurnInductance);
      state.inductanceUh = pass.inductance;
      steps.enter(line::kTurnRoundedBounds);
    }
    const float turns = pass.turns;
    const float inductance = pass.inductance;
    if (pass.boundsMeet) break;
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

// Never inlined into the dialogue either: its calls (the turn search, the
// progress) would then lie within the dialogue's handlers, and where
// exceptions are carried by the JavaScript engine (Emscripten's default
// model) every call within a handler's reach goes out to JavaScript and back.
[[gnu::noinline]] void searchLayers(const CoilInputs& inputs, SearchState& state, StepGate& gate,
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

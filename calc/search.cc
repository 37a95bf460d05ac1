#include "calc/search.h"

#include <cmath>
#include <limits>
#include <optional>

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

// Where the extended format is in software, a pass takes its midpoint, its
// winding length, its inductance and its bounds' whole numbers from double
// arithmetic wherever that gives the same figures (double_forms.h), and so
// do the layer search's mean diameter and next layer count and the turn
// search's winding depth: a few of the processor's operations instead of
// fifteen in software. The x87 does the extended operations as fast.
constexpr bool kDoubleForms = ZEPRA_SOFT_EXTENDED != 0;

using FixedTerms = decltype(unrounded::wheelerFixedTerms<FaultTests::deferred>(0, 0));

// The invariants of a turn search, with the terms of the inductance that
// depend on them alone, computed once with the tests put off (only a pass
// without tests uses them): in the extended format, or with the double
// forms in double, where only the rare pass that they leave to the
// extended format needs its terms, and computes them itself (the same
// operations on the same values).
struct TurnSearch {
  float w;  // the wire diameter
  float n;  // the layer count
  float d;  // the mean diameter
  float c;  // the winding depth
  FixedTerms fixed =
      kDoubleForms ? FixedTerms{} : unrounded::wheelerFixedTerms<FaultTests::deferred>(d, c);
  double_forms::InductanceTerms doubleTerms =
      kDoubleForms ? double_forms::inductanceTerms(d, c) : double_forms::InductanceTerms{};

  FixedTerms fixedTerms() const {
    if constexpr (kDoubleForms) return unrounded::wheelerFixedTerms<FaultTests::deferred>(d, c);
    return fixed;
  }
};

bool isFinite(float x) { return std::fabs(x) < std::numeric_limits<float>::infinity(); }

// The model operations of the searches outside the turn loop, each the
// tested one where the double form gives nothing (and where it faults).
float searchMeanDiameter(float wire, float layers, float form) {
  if constexpr (kDoubleForms) {
    if (const auto sum = double_forms::productPlus(wire, layers, form)) [[likely]]
      return *sum;
  }
  return meanDiameter(wire, layers, form);
}
float searchNextLayerCount(float layers) {
  if constexpr (kDoubleForms) {
    if (const auto sum = double_forms::productPlus(layers, 1, 1)) [[likely]]
      return *sum;
  }
  return nextLayerCount(layers);
}
float searchWindingDepth(float layers, float wire) {
  if constexpr (kDoubleForms) {
    if (const auto depth = double_forms::product(layers, wire)) [[likely]]
      return *depth;
  }
  return windingDepth(layers, wire);
}

[[gnu::always_inline]] inline std::int32_t untestedWhole(float bound) {
  if constexpr (kDoubleForms) return double_forms::wholeNumber(bound);
  return roundToWholeUntested(bound);
}

[[gnu::always_inline]] inline float untestedMidpoint(float low, float high) {
  if constexpr (kDoubleForms) {
    if (const auto midpoint = double_forms::turnMidpoint(low, high)) [[likely]]
      return *midpoint;
  }
  return toSingle(unrounded::turnMidpoint<FaultTests::deferred>(low, high));
}

[[gnu::always_inline]] inline float untestedInductance(const TurnSearch& search, float turns,
                                                       float windingLength) {
  if constexpr (kDoubleForms) {
    if (const auto inductance =
            double_forms::wheelerInductance(search.doubleTerms, turns, windingLength)) [[likely]] {
      return *inductance;
    }
  }
  return toSingle(unrounded::wheelerInductance<FaultTests::deferred>(search.fixedTerms(), turns,
                                                                     windingLength));
}

[[gnu::always_inline]] inline float untestedWindingLength(float turns, float wire, float layers) {
  if constexpr (kDoubleForms) return double_forms::windingLength(turns, wire, layers);
  return toSingle(unrounded::windingLength<FaultTests::deferred>(turns, wire, layers));
}

// A pass's tests, once its figures are in: the bounds' whole numbers and
// whether it is free of faults. A fault shows in the results: an infinity
// or a NaN carries on through every later operation but a division by it,
// and the only divisors are the layer count and a sum of the mean diameter,
// the winding depth and the winding length, itself a result; a bound
// outside the 16-bit range rounds outside it. So where the invariants are
// finite, a fault-free pass has three finite singles and two whole numbers
// of 16 bits. The singles are tested by their sum, which is finite where
// they are (or, rarely, overflows where they are huge: that pass is then
// only evaluated again with the tests, to the same figures).
[[gnu::always_inline]] inline void testAtItsEnd(TurnPass& pass, float low, float high) {
  const std::int32_t wholeHigh = untestedWhole(high);
  const std::int32_t wholeLow = untestedWhole(low);
  pass.boundsMeet = wholeHigh == wholeLow;
  pass.faultFree = isFinite(pass.turns + pass.windingLength + pass.inductance) &&
                   fitsSixteenBits(wholeHigh) && fitsSixteenBits(wholeLow);
}

// One pass with the fault tests put off to its end.
[[gnu::always_inline]] inline TurnPass untestedPass(const TurnSearch& search, float low,
                                                    float high) {
  TurnPass pass{};
  pass.turns = untestedMidpoint(low, high);
  pass.windingLength = untestedWindingLength(pass.turns, search.w, search.n);
  pass.inductance = untestedInductance(search, pass.turns, pass.windingLength);
  testAtItsEnd(pass, low, high);
  return pass;
}

// The same pass from the double forms alone, into `pass`; false where one
// of them leaves it to the extended format. Unused by the x87 build, whose
// passes are the extended format's alone.
[[gnu::always_inline, maybe_unused]] inline bool doublePass(const TurnSearch& search, float low,
                                                            float high, TurnPass& pass) {
  const std::optional<float> turns = double_forms::turnMidpoint(low, high);
  if (!turns) [[unlikely]]
    return false;
  const float windingLength = double_forms::windingLength(*turns, search.w, search.n);
  const std::optional<float> inductance =
      double_forms::wheelerInductance(search.doubleTerms, *turns, windingLength);
  if (!inductance) [[unlikely]]
    return false;
  pass.turns = *turns;
  pass.windingLength = windingLength;
  pass.inductance = *inductance;
  testAtItsEnd(pass, low, high);
  return true;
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

// The steps of a pass after its figures: the pass's stores (`storeFigures`,
// false for a tested pass, which stored them itself), its bounds' test, the
// turn limit and the comparisons with the target, entering each step with
// `enter`. True where the search ends with this pass; else the bound the
// midpoint replaces is moved.
template <class Enter>
[[gnu::always_inline]] inline bool passEnds(TurnPass pass, bool storeFigures, float target,
                                            float& low, float& high, SearchState& state,
                                            Enter&& enter) {
  if (storeFigures) {
    enter(line::kTurnMidpoint);
    state.turnCount = pass.turns;
    enter(line::kTurnWindingLength);
    state.windingLengthIn = pass.windingLength;
    enter(line::kTurnInductance);
    state.inductanceUh = pass.inductance;
    enter(line::kTurnRoundedBounds);
  }
  if (pass.boundsMeet) return true;
  enter(line::kTurnLowLimit);
  if (low >= kTurnLimit) {
    state.turnLimitHit = true;
    return true;
  }
  enter(line::kTurnBelowTarget);
  if (pass.inductance < target) {
    if (pass.turns == low) return true;  // stuck
    low = state.turnsLow = pass.turns;
    return false;
  }
  enter(line::kTurnAboveTarget);
  if (pass.inductance > target) {
    if (pass.turns == high) return true;  // stuck
    high = state.turnsHigh = pass.turns;
    return false;
  }
  return true;  // the target itself
}

// The bounds of a turn search as a run of passes left them, and whether the
// search has ended.
struct QuietEnd {
  float low;
  float high;
  bool searchEnded;
};

// The passes of the turn loop while no event waits for the break check at
// their heads and each shows no fault: the figures, stores and ends of the
// loop in searchTurns, whose step entries would do nothing here. It ends
// with the search, or where the pass at the bounds it gives is to be run
// there, its steps entered: an event waits, or the pass shows a fault. The
// flag is read at the head of each pass and tested with its figures.
//
// The invariants are copied in, so that the state's stores cannot change
// them: they stay in registers.
[[gnu::always_inline]] inline QuietEnd quietPasses(const TurnSearch& searchAt, float target,
                                                   float low, float high, SearchState& state,
                                                   const StepGate::LazySteps& steps) {
  const TurnSearch search = searchAt;
  QuietEnd end{low, high, false};
  for (;;) {
    const bool eventsWaiting = steps.eventsWaiting();
    TurnPass pass{};
    bool given = true;
    if constexpr (kDoubleForms) {
      // With no call out: a pass the double forms leave to the extended
      // format is left to searchTurns.
      given = doublePass(search, low, high, pass);
    } else {
      pass = untestedPass(search, low, high);
    }
    if (eventsWaiting || !given || !pass.faultFree) [[unlikely]]
      break;
    if (passEnds(pass, true, target, low, high, state, [](StepLine) {})) {
      end.searchEnded = true;
      break;
    }
  }
  end.low = low;
  end.high = high;
  return end;
}

// The same as a function of its own. Its loop calls nothing (with the
// double forms a pass they leave to the extended format goes back to
// searchTurns): on the page the program waits for the browser with
// Asyncify, which instruments the code around every call that can reach
// such a wait, to unwind and rewind its stack, and leaves a loop without a
// call as it is, even where Binaryen inlines this function back into
// searchTurns. The turn loop, instrumented with its steps' checks, took a
// sixth longer there (README's Speed section has the figures). The builds
// with the double forms (the page's among them) call it; the x87 build
// keeps the passes inline, where its eight registers hold the loop's
// extended terms (as a function of its own they took 11% longer).
constexpr bool kQuietPassesApart = kDoubleForms;
[[gnu::flatten, gnu::noinline]] QuietEnd quietPassesApart(const TurnSearch& search, float target,
                                                          float low, float high, SearchState& state,
                                                          const StepGate::LazySteps& steps) {
  return quietPasses(search, target, low, high, state, steps);
}

}  // namespace

// Flattened: every operation of the loop is inlined, so that nothing but the
// arithmetic and its tests is left on the path of an evaluation. A pass is
// evaluated with its tests put off, then its steps are entered and its
// figures stored in their order; only a pass that shows a fault is evaluated
// again step by step with every test, to find which operation faulted first.
// The passes that meet neither an event nor a fault run in quietPasses.
//
// Never inlined into the layer search: a WebAssembly engine compiles a
// function first with its quick baseline compiler and moves a hot one to its
// optimising compiler between calls, never within a call that is running. As
// a function of its own, called once per layer count, the turn search is
// optimised after its first layer counts; inlined into the layer search,
// which is called once, it would run the whole search as baseline code
// (README's Speed section has the figures).
[[gnu::flatten, gnu::noinline]] void searchTurns(const CoilInputs& inputs, SearchState& state,
                                                 StepGate& gate) {
  // Every step stores into the state as it goes; the locals only spare the
  // reloads.
  const float target = inputs.targetInductanceUh;
  gate.enter(line::kTurnBounds);
  float low = state.turnsLow = kTurnsLowStart;
  float high = state.turnsHigh = kTurnsHighStart;
  const TurnSearch search{
      inputs.wireDiameterIn, state.layerCount, state.meanDiameterIn,
      state.windingDepthIn = searchWindingDepth(state.layerCount, inputs.wireDiameterIn)};
  state.turnLimitHit = false;
  // A NaN or infinite invariant (never one of the program's) is met by the
  // tests alone.
  const bool untested =
      isFinite(search.w) && isFinite(search.n) && isFinite(search.d) && isFinite(search.c);
  StepGate::LazySteps steps(gate);
  const auto enter = [&](StepLine step) { steps.enter(step); };
  for (;;) {
    if (untested) {
      const QuietEnd quiet = kQuietPassesApart
                                 ? quietPassesApart(search, target, low, high, state, steps)
                                 : quietPasses(search, target, low, high, state, steps);
      low = quiet.low;
      high = quiet.high;
      if (quiet.searchEnded) break;
    }
    steps.watch();
    TurnPass pass = untestedPass(search, low, high);
    const bool tested = !(untested && pass.faultFree);
    if (tested) [[unlikely]]
      pass = testedPass(search, low, high, state, steps);
    if (passEnds(pass, !tested, target, low, high, state, enter)) break;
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
        searchMeanDiameter(inputs.wireDiameterIn, state.layerCount, inputs.formDiameterIn);
    gate.enter(line::kProgressDot);
    progress();
    gate.enter(line::kTurnSearchCall);
    searchTurns(inputs, state, gate);
    gate.enter(line::kTurnLimitTest);
    if (state.turnLimitHit) {
      state.layerCount = searchNextLayerCount(state.layerCount);
      if (state.layerCount < kLayerLimit) continue;
    }
    gate.enter(line::kWindingLengthTest);
    if (state.windingLengthIn > kMaxWindingLengthIn) {
      const float next = searchNextLayerCount(state.layerCount);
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
    case ReportItem::MeanDiameter: return mmPerInch * widen(report.meanDiameterIn);
    case ReportItem::WindingDepth: return (n * w) * mmPerInch;
    case ReportItem::WindingLength: return mmPerInch * widen(report.windingLengthIn);
    case ReportItem::WireLength: return (widen(report.wireLengthIn) * mmPerInch) / widen(kThousand);
    case ReportItem::LayerCount: return n;
    case ReportItem::TurnCount: return widen(report.turnCount);
    case ReportItem::TurnsPerLayer: return floorWhole(widen(report.turnCount) / n);
    case ReportItem::ActualInductance: return widen(report.inductanceUh) / widen(kThousand);
    case ReportItem::DcResistance: return widen(report.dcResistanceOhm);
  }
  return Extended();
}

float reportFigure(const CoilReport& report, ReportItem item) {
  return rounded(FaultOperation::ReportFigure,
                 [&] { return unrounded::reportFigure(report, item); });
}

}  // namespace zepra

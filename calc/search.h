#pragma once
// The turn and layer searches, the finished design and its report figures.
//
// The layer search tries layer counts from 1 upward; for each it computes the
// mean diameter, calls `progress` (one dot) and runs the turn search. The turn
// search bisects 1 to 10000 turns on singles until both bounds round to the
// same whole number or the low bound reaches 9999 (the turn limit).
//
// Every numbered step starts with `gate.enter(line)` (step_gate.h), which may
// throw to end the run; so may every model operation (ArithmeticFault). In
// both cases the state holds what the steps before had stored.

#include <cstdint>
#include <functional>

#include "calc/coil.h"
#include "calc/report_item.h"
#include "calc/step_gate.h"

namespace zepra {

// The working record of both searches, one per run. Between turn searches it
// holds the result of the last one. While a turn search runs:
// 1 <= turnsLow <= turnCount <= turnsHigh <= 10000.
struct SearchState {
  float layerCount = 0;
  float meanDiameterIn = 0;
  float windingDepthIn = 0;
  float turnsLow = 0;
  float turnsHigh = 0;
  float turnCount = 0;        // the midpoint evaluated last; whole after finishing
  float windingLengthIn = 0;  // for turnCount
  float inductanceUh = 0;     // for turnCount
  bool turnLimitHit = false;  // the low bound reached 9999
};

// The finished design.
struct CoilReport {
  float layerCount = 0;
  float turnCount = 0;  // whole
  float meanDiameterIn = 0;
  float windingLengthIn = 0;  // for the whole turn count
  float inductanceUh = 0;     // for the whole turn count
  float wireLengthIn = 0;
  float wireCrossSectionSqIn = 0;
  float dcResistanceOhm = 0;
  float wireDiameterIn = 0;
  float formDiameterIn = 0;
};

// The figure of `item`, computed when asked and rounded to single once.
// Faults carry FaultOperation::ReportFigure.
float reportFigure(const CoilReport& report, ReportItem item);

// The expressions of the search and the report before their rounding to
// single (see coil.h).
namespace unrounded {
// Halving is done as a product with 0.5: the exact quotient and the exact
// product are the same number, so they round alike, and the product's bound
// spares the tests a quotient needs.
template <FaultTests kTests = FaultTests::immediate>
inline auto turnMidpoint(float turnsLow, float turnsHigh) {
  constexpr Widen<kTests> widen;
  return ((widen(turnsHigh) - widen(turnsLow)) * widen(0.5f)) + widen(turnsLow);
}
inline auto nextLayerCount(float layerCount) { return widen(layerCount) + widen(1); }
Extended reportFigure(const CoilReport& report, ReportItem item);
}  // namespace unrounded

// The turn-search midpoint toSingle(((turnsHigh - turnsLow) / 2) + turnsLow).
[[gnu::always_inline]] inline float turnMidpoint(float turnsLow, float turnsHigh) {
  return rounded(FaultOperation::TurnMidpoint,
                 [&] { return unrounded::turnMidpoint(turnsLow, turnsHigh); });
}
// roundToWhole(turns) (FaultOperation::RoundToWhole).
[[gnu::always_inline]] inline std::int16_t wholeTurns(float turns) {
  return attributeFaults(FaultOperation::RoundToWhole, [&] { return roundToWhole(turns); });
}
// toSingle(layerCount + 1) (FaultOperation::LayerIncrement). From 16777216
// on the sum rounds back to layerCount itself.
inline float nextLayerCount(float layerCount) {
  return rounded(FaultOperation::LayerIncrement,
                 [&] { return unrounded::nextLayerCount(layerCount); });
}

inline constexpr float kTurnsLowStart = 1;
inline constexpr float kTurnsHighStart = 10000;
inline constexpr float kTurnLimit = 9999;        // the low bound that ends a search
inline constexpr float kLayerLimit = 100;        // the turn-limit path tries counts below it
inline constexpr float kMaxWindingLengthIn = 1;  // longer windings take another layer

// The turn search for state.layerCount with state.meanDiameterIn. It writes
// windingDepthIn, the bounds, turnCount with its windingLengthIn and
// inductanceUh (always those of the last midpoint), and turnLimitHit.
//
// Ends: the bounds round to the same whole number (flag clear); the low bound
// is at 9999 or more (flag set); the inductance equals the target (flag
// clear); or the bracket is stuck (flag clear): the bounds are neighbouring
// singles, one of them k + 0.5, so they round apart, and the midpoint rounds
// back onto the bound it would replace. That assignment changes nothing, so
// every further pass would compute the same midpoint and assign it again;
// ending there is the only way out. Any other assignment moves a bound
// strictly inward, so the search always ends.
void searchTurns(const CoilInputs& inputs, SearchState& state, StepGate& gate);

// The layer search. `progress()` is called once per layer count tried, after
// its mean diameter and before its turn search.
//
// A pass that hits the turn limit adds a layer and tries again while the
// count is below 100; a pass whose winding is longer than one inch adds a
// layer with no upper limit (after 99 a pass can do both, stepping by two).
// From 16777216 layers on adding one no longer changes the single; a pass
// there would repeat exactly, so the search stops instead, leaving that pass's
// state (layerCount 16777216, a winding longer than one inch). It is reached
// only with wires thicker than 1677.7 inches.
void searchLayers(const CoilInputs& inputs, SearchState& state, StepGate& gate,
                  const std::function<void()>& progress);

// The finishing computation: the whole turn count with its winding length and
// inductance (left in the state as well), the wire length, the cross-section
// and the resistance. Call it on the report path only (turnCount <= 9999).
CoilReport finishDesign(const CoilInputs& inputs, SearchState& state, StepGate& gate);

}  // namespace zepra

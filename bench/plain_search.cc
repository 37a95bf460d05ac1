/*
 * Finds a coil by two nested searches: for each layer count tried, the turns are bisected towards
 * the target inductance, and layers are added while the winding is over an inch long. Sums are
 * done in long double and rounded to float when stored.
 */
#include "bench/plain_search.h"

#include <cmath>

namespace zepra::bench {
namespace {

using Wide = long double;

float plainWheeler(float d, float turns, float b, float c) {
  const Wide x = d;
  const Wide n = turns;
  return static_cast<float>(((x * x) * Wide{kWheelerFactor}) * (n * n) /
                            (((3 * x) + (9 * Wide{b})) + (10 * Wide{c})));
}

void plainSearchTurns(const CoilInputs& in, PlainState& s) {
  s.turnsLow = 1;
  s.turnsHigh = 10000;
  s.windingDepthIn = static_cast<float>(Wide{s.layerCount} * in.wireDiameterIn);
  s.turnLimitHit = false;
  for (;;) {
    s.turnCount = static_cast<float>(((Wide{s.turnsHigh} - s.turnsLow) / 2) + s.turnsLow);
    s.windingLengthIn = static_cast<float>((Wide{s.turnCount} * in.wireDiameterIn) / s.layerCount);
    s.inductanceUh =
        plainWheeler(s.meanDiameterIn, s.turnCount, s.windingLengthIn, s.windingDepthIn);
    ++s.evaluations;
    if (std::rint(Wide{s.turnsHigh}) == std::rint(Wide{s.turnsLow})) return;
    if (s.turnsLow >= 9999) {
      s.turnLimitHit = true;
      return;
    }
    if (s.inductanceUh < in.targetInductanceUh) {
      // A midpoint that rounds onto its own bound cannot narrow the range; without this exit the
      // loop would never end.
      if (s.turnCount == s.turnsLow) return;
      s.turnsLow = s.turnCount;
      continue;
    }
    if (s.inductanceUh > in.targetInductanceUh) {
      if (s.turnCount == s.turnsHigh) return;
      s.turnsHigh = s.turnCount;
      continue;
    }
    return;
  }
}

}  // namespace

void plainSearchLayers(const CoilInputs& in, PlainState& s) {
  s.layerCount = 1;
  for (;;) {
    s.meanDiameterIn =
        static_cast<float>((Wide{in.wireDiameterIn} * s.layerCount) + in.formDiameterIn);
    ++s.layerCountsTried;
    plainSearchTurns(in, s);
    // Below 100 the next count is tried at once. From 99 layers on, the length test below can add
    // a second layer, so 99 goes to 101.
    if (s.turnLimitHit) {
      s.layerCount = static_cast<float>(Wide{s.layerCount} + 1);
      if (s.layerCount < 100) continue;
    }
    if (s.windingLengthIn > 1) {
      const auto next = static_cast<float>(Wide{s.layerCount} + 1);
      // At 16777216 adding 1 rounds back to the same float, and the loop would repeat forever.
      if (next == s.layerCount) return;
      s.layerCount = next;
      continue;
    }
    return;
  }
}

}  // namespace zepra::bench

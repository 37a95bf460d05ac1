// The worst search of the whole-run table (5000 mH, 0.5 mm wire, 1 mm form:
// 148 layer counts, about 2300 evaluations of Wheeler's formula) three ways:
//   Checked/StepGate  the program's search: checked extended arithmetic and a
//                     step gate at every numbered step, nothing pending;
//   Checked/NoGate    the same search with the gate compiled out;
//   Plain             the same steps in plain long double, no fault tests, no
//                     gate, no fault attribution.
// Goals: StepGate / Plain <= 2.0 and StepGate / NoGate <= 1.1.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "calc/arithmetic_mode.h"
#include "calc/search.h"

namespace zepra {
namespace {

CoilInputs worstInputs() {
  setArithmeticMode();
  // Volatile, so that nothing is folded at compile time.
  volatile float answerMh = 5000;
  volatile float wireMm = 0.5f;
  volatile float formMm = 1;
  return {convertInductance(answerMh), convertDiameter(wireMm), convertDiameter(formMm)};
}

// ------------------------------------------------------------ plain search

struct PlainState {
  float layerCount, meanDiameterIn, windingDepthIn, turnsLow, turnsHigh, turnCount, windingLengthIn,
      inductanceUh;
  bool turnLimitHit;
};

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
    if (std::rint(Wide{s.turnsHigh}) == std::rint(Wide{s.turnsLow})) return;
    if (s.turnsLow >= 9999) {
      s.turnLimitHit = true;
      return;
    }
    if (s.inductanceUh < in.targetInductanceUh) {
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

void plainSearchLayers(const CoilInputs& in, PlainState& s) {
  s.layerCount = 1;
  for (;;) {
    s.meanDiameterIn =
        static_cast<float>((Wide{in.wireDiameterIn} * s.layerCount) + in.formDiameterIn);
    plainSearchTurns(in, s);
    if (s.turnLimitHit) {
      s.layerCount = static_cast<float>(Wide{s.layerCount} + 1);
      if (s.layerCount < 100) continue;
    }
    if (s.windingLengthIn > 1) {
      const auto next = static_cast<float>(Wide{s.layerCount} + 1);
      if (next == s.layerCount) return;
      s.layerCount = next;
      continue;
    }
    return;
  }
}

// The three must find the same design, or the comparison means nothing.
void checkAgreement(const CoilInputs& inputs) {
  SearchState checked;
  NoGate gate;
  searchLayers(inputs, checked, gate, [] {});
  PlainState plain{};
  plainSearchLayers(inputs, plain);
  if (checked.layerCount != 195 || plain.layerCount != checked.layerCount ||
      plain.turnCount != checked.turnCount || plain.inductanceUh != checked.inductanceUh) {
    std::fprintf(stderr, "the plain search disagrees with the checked one\n");
    std::abort();
  }
}

// ------------------------------------------------------------ benchmarks

template <class Gate>
void checkedSearch(benchmark::State& bench) {
  const CoilInputs inputs = worstInputs();
  checkAgreement(inputs);
  Gate gate;
  for (auto _ : bench) {
    SearchState state;
    int dots = 0;
    searchLayers(inputs, state, gate, [&] { ++dots; });
    benchmark::DoNotOptimize(state);
    benchmark::DoNotOptimize(dots);
  }
}
BENCHMARK(checkedSearch<StepGate>)->Name("WorstSearch/Checked/StepGate");
BENCHMARK(checkedSearch<NoGate>)->Name("WorstSearch/Checked/NoGate");

void plainLongDouble(benchmark::State& bench) {
  const CoilInputs inputs = worstInputs();
  for (auto _ : bench) {
    PlainState state{};
    plainSearchLayers(inputs, state);
    benchmark::DoNotOptimize(state);
  }
}
BENCHMARK(plainLongDouble)->Name("WorstSearch/Plain");

}  // namespace
}  // namespace zepra

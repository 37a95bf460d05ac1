// The search as the program runs it beside the plain search, in one run.
//
// "Program" is the layer search of zepra_calc, the program's own library and
// build, called as the dialogue calls it: searchLayers with a StepGate (no
// event pending) and a progress call per layer count. "Plain" is the same
// steps in plain long double (bench/plain_search.h). Each iteration times
// both, one after the other, so that the counter `ratio` (program / plain)
// compares them under the same conditions; `ns_per_eval` is the program's
// time per Wheeler evaluation. Goal: ratio <= 1.3.
//
// Cases: the worst search of the whole-run table (5000 mH, 0.5 mm wire, 1 mm
// form: 148 layer counts) and a target beyond reach on a 2540 mm wire
// (1E30 mH, 2540 mm, 1 mm: 500039 layer counts, 7.5 M evaluations).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "bench/plain_search.h"
#include "calc/arithmetic_mode.h"
#include "calc/search.h"

namespace zepra {
namespace {

struct SearchCase {
  float answerMh, wireMm, formMm;
};
constexpr SearchCase kCases[] = {{5000, 0.5f, 1}, {1e30f, 2540, 1}};

CoilInputs inputsOf(const SearchCase& answers) {
  setArithmeticMode();
  // Volatile, so that nothing is folded at compile time.
  volatile float answerMh = answers.answerMh;
  volatile float wireMm = answers.wireMm;
  volatile float formMm = answers.formMm;
  return {convertInductance(answerMh), convertDiameter(wireMm), convertDiameter(formMm)};
}

// The two must find the same design, or the comparison means nothing.
void checkAgreement(const SearchState& program, long programDots, const bench::PlainState& plain) {
  if (program.layerCount != plain.layerCount || program.turnCount != plain.turnCount ||
      program.inductanceUh != plain.inductanceUh ||
      static_cast<std::uint64_t>(programDots) != plain.layerCountsTried) {
    std::fprintf(stderr, "the plain search disagrees with the program's\n");
    std::abort();
  }
}

void searchAsBuilt(benchmark::State& bench) {
  const CoilInputs inputs = inputsOf(kCases[bench.range(0)]);
  using Clock = std::chrono::steady_clock;
  std::chrono::duration<double> programTime{0};
  std::chrono::duration<double> plainTime{0};
  std::uint64_t evaluations = 0;
  for (auto _ : bench) {
    StepGate gate;
    SearchState program;
    long dots = 0;
    const auto start = Clock::now();
    searchLayers(inputs, program, gate, [&] { ++dots; });
    const auto middle = Clock::now();
    bench::PlainState plain;
    bench::plainSearchLayers(inputs, plain);
    const auto end = Clock::now();
    benchmark::DoNotOptimize(program);
    benchmark::DoNotOptimize(plain);
    checkAgreement(program, dots, plain);
    programTime += middle - start;
    plainTime += end - middle;
    evaluations += plain.evaluations;
    bench.SetIterationTime(std::chrono::duration<double>(middle - start).count());
  }
  bench.counters["ratio"] = programTime / plainTime;
  bench.counters["ns_per_eval"] = programTime.count() * 1e9 / static_cast<double>(evaluations);
  bench.counters["plain_ns_per_eval"] = plainTime.count() * 1e9 / static_cast<double>(evaluations);
}
BENCHMARK(searchAsBuilt)
    ->Name("Search/ProgramOverPlain")
    ->ArgName("case")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zepra

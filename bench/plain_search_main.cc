// The plain search as a whole program, for comparing whole processes with
// zepra (bench/search_ratio.sh): it reads the three answers, one a line, in
// the program's units (mH, mm, mm), writes one dot per layer count tried and
// reports on standard error how many layer counts and Wheeler evaluations the
// search took.

#include <cstdio>
#include <cstdlib>

#include "bench/plain_search.h"
#include "calc/arithmetic_mode.h"

int main() {
  zepra::setArithmeticMode();
  float answers[3] = {};
  char line[256];
  for (float& answer : answers) {
    if (std::fgets(line, sizeof line, stdin) == nullptr) return 1;
    answer = std::strtof(line, nullptr);
  }
  const zepra::CoilInputs inputs{zepra::convertInductance(answers[0]),
                                 zepra::convertDiameter(answers[1]),
                                 zepra::convertDiameter(answers[2])};
  zepra::bench::PlainState state;
  zepra::bench::plainSearchLayers(inputs, state);
  for (std::uint64_t dot = 0; dot < state.layerCountsTried; ++dot) std::putchar('.');
  std::fprintf(stderr, "%llu layer counts, %llu evaluations\n",
               static_cast<unsigned long long>(state.layerCountsTried),
               static_cast<unsigned long long>(state.evaluations));
  return 0;
}

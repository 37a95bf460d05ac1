/*
 * Supplies the input triples for whole-run sweeps: a fixed table, rounded decimal answers and raw
 * bit patterns. Both random generators start from a constant seed and draw run by run, so with the
 * same standard library a longer sweep begins with the runs of a shorter one.
 */
#include "tests/support/calc_sweep.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "calc/bit_cast.h"

namespace zepra::testing {
namespace {

// Draws evenly in the logarithm, so each decade is equally likely, then keeps up to three
// decimals. With digits = 3, 2.3456 becomes 235 / 100 = 2.35; with digits = 1, a value below one
// half becomes 0.
float randomAnswer(std::mt19937& random, float low, float high, bool farOut) {
  std::uniform_real_distribution<float> exponent(std::log10(low), std::log10(high));
  const auto digits = static_cast<float>(std::uniform_int_distribution<int>(1, 4)(random));
  const float scale = std::pow(10.0f, digits);
  float x = std::round(std::pow(10.0f, exponent(random)) * scale / 10) / (scale / 10);
  switch (std::uniform_int_distribution<int>(0, 39)(random)) {
    case 0:
      return 0;
    case 1:
      return -x;
    case 2:
      // The draw is made even when `farOut` is false, so the flag does not shift later random
      // numbers.
      return farOut ? x * 1e6f : x;
    default:
      return x;
  }
}

}  // namespace

std::vector<SweepAnswers> boundaryRuns() {
  return {
      {1, 0.5f, 20},     {0.001f, 0.5f, 20}, {100, 1, 50},        {5000, 0.5f, 1},
      {0, 0.5f, 20},     {-1, 0.5f, 20},     {1, 0.5f, 0},        {1, 0.5f, -20},
      {10000, 0.5f, 20}, {1, -0.5f, 20},     {1, 0, 20},          {1, 0, 0},
      {5000, 0.5f, 50},  {1e36f, 0.5f, 20},  {3.4e35f, 0.5f, 20}, {1, 1e-40f, 20},
      {1, 0.5f, 1e-44f}, {1e-40f, 0.5f, 20}, {1, -6e20f, 20},     {1, 0.5f, 1e37f},
      {1, -0.5f, -20},   {-5, -1, -30},      {1, 0.5f, -1e37f},   {1e30f, 3, 1},
  };
}

std::vector<SweepAnswers> randomTypedRuns(int count) {
  std::mt19937 random(1988);
  std::vector<SweepAnswers> runs;
  for (int i = 0; i < count; ++i) {
    const float answerMh = randomAnswer(random, 1e-4f, 1e4f, true);
    const float wireMm = randomAnswer(random, 0.02f, 5, false);
    const float formMm = randomAnswer(random, 0.5f, 300, true);
    runs.push_back({answerMh, wireMm, formMm});
  }
  return runs;
}

std::vector<SweepAnswers> randomBitPatternRuns(int count, bool (*keep)(float)) {
  std::mt19937 random(4711);
  // Draws until a pattern passes, so `keep` must accept some finite values up to 2 or this never
  // returns. Negative values pass the upper bound.
  const auto single = [&](float highest) {
    for (;;) {
      const float x = bitCast<float>(static_cast<std::uint32_t>(random()));
      if (std::isfinite(x) && x <= highest && keep(x)) return x;
    }
  };
  const float any = std::numeric_limits<float>::max();
  std::vector<SweepAnswers> runs;
  for (int i = 0; i < count; ++i) {
    const float answerMh = single(any);
    const float wireMm = single(2);
    const float formMm = single(any);
    runs.push_back({answerMh, wireMm, formMm});
  }
  return runs;
}

}  // namespace zepra::testing

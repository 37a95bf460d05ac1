#pragma once
// The answers of the whole-run sweeps: three singles, millihenries and two
// diameters in millimetres.

#include <vector>

namespace zepra::testing {

struct SweepAnswers {
  float answerMh, wireMm, formMm;
};

// Random runs per sweep (a test target defines ZEPRA_LONG_SWEEPS for more).
#if ZEPRA_LONG_SWEEPS
inline constexpr int kRandomSweepRuns = 20000;
#else
inline constexpr int kRandomSweepRuns = 1000;
#endif

// The tabled runs and the boundaries around them: every ending, each fault,
// subnormal and huge answers.
std::vector<SweepAnswers> boundaryRuns();

// Answers as people type them: a few significant digits over the useful
// range, now and then zero, negative or a million times too large (not the
// wire: one far thicker than the range would make the layer search try
// hundreds of thousands of layer counts, too many for the reference).
std::vector<SweepAnswers> randomTypedRuns(int count);

// Any finite singles for which `keep` holds, to reach the corners the typed
// answers miss; only a wire thicker than 2 mm is drawn again.
std::vector<SweepAnswers> randomBitPatternRuns(int count, bool (*keep)(float));

}  // namespace zepra::testing

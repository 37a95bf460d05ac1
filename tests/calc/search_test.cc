/*
 * Checks the coil search against fixed single-precision figures and against the exact order of its
 * program steps. Most tests convert the answers into a CoilInputs, run searchLayers or searchTurns
 * on a SearchState, and read what the search left there. StepWatch calls back at the head of each
 * step, so a test can sample the state in mid-search, list the steps entered, or throw to cut the
 * run short. The tabled whole runs go through designOf and compare its outcome. A turn search
 * needs the layer count and mean diameter set in the state first, which the tests that call
 * searchTurns directly do themselves.
 */
#include "calc/search.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <csignal>
#include <functional>
#include <initializer_list>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "calc/arithmetic_mode.h"
#include "tests/support/calc_bits.h"
#include "tests/support/calc_design.h"

namespace zepra {
namespace {

// Layer counts from runs of {first, last, step}.
std::vector<float> layerCounts(std::initializer_list<std::array<int, 3>> runs) {
  // The run {101, 191, 2} adds 101, 103 and so on up to 191, 46 counts in all. `last` appears only
  // if the steps land on it, and a step must be positive or the loop would not end.
  std::vector<float> counts;
  for (const auto& [first, last, step] : runs) {
    for (int n = first; n <= last; n += step) counts.push_back(static_cast<float>(n));
  }
  return counts;
}

// The size assertion returns from this helper alone: it keeps the loop from indexing past the
// shorter list, but the calling test goes on with its next check.
void expectSameSingles(const std::vector<float>& actual, const std::vector<float>& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < actual.size(); ++i) {
    EXPECT_TRUE(sameSingle(actual[i], expected[i])) << "index " << i;
  }
}

// A StepGate whose event flag is always raised, so that it hands the head of
// every step to `onStep(line)`, which may throw as a break does.
class StepWatch {
 public:
  explicit StepWatch(std::function<void(StepLine)> onStep) : onStep_(std::move(onStep)) {}
  // The gate holds the address of this very object, so a copied gate would still call back into
  // the original. Deleting the copies also leaves the class without a move.
  StepWatch(const StepWatch&) = delete;
  StepWatch& operator=(const StepWatch&) = delete;

  // The gate gets `this` as a plain pointer and `handle` casts it back, so the watch must stay
  // alive and in place for as long as a search uses the gate.
  StepGate gate{&kRaised, &StepWatch::handle, this};

 private:
  // Static, so that it can be passed as a plain function pointer. An exception from onStep_ is not
  // caught here and travels out through the search that entered the step.
  static void handle(void* self) {
    auto* watch = static_cast<StepWatch*>(self);
    watch->onStep_(watch->gate.line());
  }
  // Being constant, the flag can never be lowered, so the gate finds an event pending at each
  // step.
  static constexpr volatile std::sig_atomic_t kRaised = 1;
  std::function<void(StepLine)> onStep_;
};

// Every step line, and the midpoint each time the winding-length step starts
// (the midpoint has just been stored).
struct StepRecord {
  std::vector<StepLine> lines;
  std::vector<float> midpoints;
};

// `state` must be the same object that `run` searches on, because the midpoints are read from it
// while the run is under way. If `run` throws, the record is lost with it.
template <class Run>
StepRecord recordSteps(const SearchState& state, Run run) {
  StepRecord record;
  StepWatch watch([&](StepLine step) {
    record.lines.push_back(step);
    if (step == line::kTurnWindingLength) record.midpoints.push_back(state.turnCount);
  });
  run(watch.gate);
  return record;
}

class SearchTest : public ::testing::Test {
 protected:
  // Runs before each test of this fixture and of TurnSearchTest, which derives from it. The
  // bit-for-bit figures below are compared under this mode; LayerCountTest is a plain TEST and
  // does without it.
  void SetUp() override { setArithmeticMode(); }
};

// ------------------------------------------------------------ whole runs

struct WholeRun {
  // The answers as a user gives them, in millihenries and millimetres, before any conversion to
  // microhenries and inches.
  float answerMh, wireMm, formMm;
  std::vector<float> layerCountsTried;
  std::vector<float> figures;  // ReportItem order
};

TEST_F(SearchTest, WholeRunsGiveTheTabledFigures) {
  // Targets of zero and below share these figures: the bisection sinks to about 1.15 turns, which
  // finishing rounds to one turn. One turn of 0.5 mm wire on a 20 mm form then has a mean diameter
  // of about 20.5 mm and takes about 0.0644 m of wire.
  const std::vector<float> zeroTarget = {21, 20.499998f, 0.5f, 0.5f,           0.064402655f,
                                         1,  1,          1,    4.6606412E-05f, 0.005655703f};
  // The figures can be checked by hand. In the first row six layers of 0.5 mm wire are 3 mm deep,
  // giving 20 + 2 * 3 = 26 mm outside and 23 mm mean diameter; 269 turns in six layers are 269 *
  // 0.5 / 6 = 22.416666 mm long, with 44 whole turns to a layer.
  const WholeRun runs[] = {
      {1,
       0.5f,
       20,
       layerCounts({{1, 6, 1}}),
       {26, 23, 3, 22.416666f, 19.437033f, 6, 269, 44, 1.0021918f, 1.7069187f}},
      {0.001f,
       0.5f,
       20,
       layerCounts({{1, 1, 1}}),
       {21, 20.499998f, 0.5f, 2.5f, 0.32201323f, 1, 5, 5, 0.0009295098f, 0.028278513f}},
      {100,
       1,
       50,
       layerCounts({{1, 46, 1}}),
       {142, 96, 46, 25.195652f, 349.54617f, 46, 1159, 25, 100.00174f, 7.6740994f}},
      {5000,
       0.5f,
       1,
       layerCounts({{1, 99, 1}, {101, 191, 2}, {193, 195, 1}}),
       {196, 98.5f, 97.5f, 25.397434f, 3065.0713f, 195, 9905, 50, 4999.8135f, 269.168f}},
      {0, 0.5f, 20, layerCounts({{1, 1, 1}}), zeroTarget},
      {-1, 0.5f, 20, layerCounts({{1, 1, 1}}), zeroTarget},
      // The four-layer pass ends on a winding of exactly one inch: not too
      // long, so no fifth layer is tried.
      {0.0137f,
       1.48789191f,
       5,
       layerCounts({{1, 4, 1}}),
       {16.9031353f, 10.9515676f, 5.95156765f, 25.2941628f, 2.3395648f, 4, 68, 17, 0.0136455959f,
        0.0232014507f}},
      {1,
       0.5f,
       0,
       layerCounts({{1, 16, 1}}),
       {16, 8, 8, 25.375f, 20.407787f, 16, 812, 50, 0.9996776f, 1.7921681f}},
      {1,
       0.5f,
       -20,
       layerCounts({{1, 6, 1}}),
       {-13.999999f, -17, 3, 24.916666f, -15.968715f, 6, 299, 49, 1.0009351f, -1.4023384f}},
  };
  for (const WholeRun& run : runs) {
    SCOPED_TRACE(::testing::Message()
                 << run.answerMh << " mH, " << run.wireMm << " mm, " << run.formMm << " mm");
    const reference::DesignOutcome outcome = designOf(run.answerMh, run.wireMm, run.formMm);
    EXPECT_FALSE(outcome.fault.has_value());
    EXPECT_TRUE(outcome.reported);
    expectSameSingles(outcome.layerCountsTried, run.layerCountsTried);
    expectSameSingles(outcome.figures, run.figures);
  }
}

TEST_F(SearchTest, TheFiveSinglesNearestAThousandthGiveTheSameRun) {
  const reference::DesignOutcome expected = designOf(0.001f, 0.5f, 20);
  // Starts two singles below 0.001f, so the third of the five rounds is 0.001f itself. The figures
  // agree because they are worked out from the whole turn count, which is 5 each time.
  float answer = std::nextafter(std::nextafter(0.001f, 0.0f), 0.0f);
  for (int i = 0; i < 5; ++i, answer = std::nextafter(answer, 1.0f)) {
    SCOPED_TRACE(describeSingle(answer));
    const reference::DesignOutcome outcome = designOf(answer, 0.5f, 20);
    EXPECT_EQ(outcome.layerCountsTried.size(), 1u);
    expectSameSingles(outcome.figures, expected.figures);
  }
}

TEST_F(SearchTest, FirstRowPassesLeaveTheirTurnCountsAndLengths) {
  const CoilInputs inputs{convertInductance(1), convertDiameter(0.5f), convertDiameter(20)};
  SearchState state;
  std::vector<float> turns, lengths;
  // The turn limit test comes right after a turn search returns, so the counts sampled here are
  // not yet rounded. The lengths show why six layers are the end: 1.1908988 inches at five layers
  // is still longer than one inch, 0.88114923 at six is not.
  StepWatch watch([&](StepLine step) {
    if (step == line::kTurnLimitTest) {
      turns.push_back(state.turnCount);
      lengths.push_back(state.windingLengthIn);
    }
  });
  searchLayers(inputs, state, watch.gate, [] {});
  expectSameSingles(turns, {1374.5254f, 678.88025f, 459.7859f, 358.17255f, 302.48828f, 268.57428f});
  expectSameSingles(lengths,
                    {27.057587f, 6.6818924f, 3.0169678f, 1.7626601f, 1.1908988f, 0.88114923f});
}

TEST_F(SearchTest, StepByTwoAfterNinetyNineUntilAPassMissesTheLimit) {
  const CoilInputs inputs{convertInductance(5000), convertDiameter(0.5f), convertDiameter(1)};
  SearchState state;
  std::vector<float> limitLayers;
  // Zero means that no pass has stayed within the turn limit yet. The search begins at one layer,
  // so no real count can be mistaken for it.
  float firstFreeLayers = 0, firstFreeTurns = 0, firstFreeLength = 0;
  StepWatch watch([&](StepLine step) {
    if (step != line::kTurnLimitTest) return;
    if (state.turnLimitHit) {
      limitLayers.push_back(state.layerCount);
    } else if (firstFreeLayers == 0) {
      firstFreeLayers = state.layerCount;
      firstFreeTurns = state.turnCount;
      firstFreeLength = state.windingLengthIn;
    }
  });
  searchLayers(inputs, state, watch.gate, [] {});
  expectSameSingles(limitLayers, layerCounts({{1, 99, 1}, {101, 191, 2}}));
  EXPECT_TRUE(sameSingle(firstFreeLayers, 193));
  EXPECT_TRUE(sameSingle(firstFreeTurns, 9977.113f));
  // 9977.113 turns of 0.019685 inch wire in 193 layers make about 1.0176 inches. That is still too
  // long, so the search goes on, now by single layers, to 194 and 195. The expected value has four
  // decimals, hence the tolerance.
  EXPECT_NEAR(firstFreeLength, 1.0176f, 0.00005f);
  EXPECT_TRUE(sameSingle(state.layerCount, 195));
}

// An empty faultKind means that the run ends at the turn limit; the operation and line of such a
// row are not looked at.
struct OtherEnd {
  float answerMh, wireMm, formMm;
  std::vector<float> layerCountsTried;
  std::optional<FaultKind> faultKind;
  FaultOperation faultOperation;
  StepLine faultLine;
};

TEST_F(SearchTest, OtherEndsGiveTheTurnLimitOrTheirFault) {
  // In the first row 9999.695 turns at the limit are about 1.0095 inches long on 195 layers and
  // 0.9992 on 197, so 197 is the last count. The negative wire gives negative lengths, which are
  // never too long. Wire 0 converges but has no cross-section to divide by, and with form 0 as
  // well the inductance becomes 0 / 0.
  const OtherEnd ends[] = {
      {10000, 0.5f, 20, layerCounts({{1, 99, 1}, {101, 197, 2}}), std::nullopt, {}, 0},
      {1, -0.5f, 20, layerCounts({{1, 99, 1}}), std::nullopt, {}, 0},
      {1, 0, 20, layerCounts({{1, 1, 1}}), FaultKind::DivisionByZero, FaultOperation::DcResistance,
       line::kFinishResistance},
      {1, 0, 0, layerCounts({{1, 1, 1}}), FaultKind::InvalidOperation,
       FaultOperation::WheelerInductance, line::kTurnInductance},
  };
  for (const OtherEnd& end : ends) {
    SCOPED_TRACE(::testing::Message()
                 << end.answerMh << " mH, " << end.wireMm << " mm, " << end.formMm << " mm");
    const reference::DesignOutcome outcome = designOf(end.answerMh, end.wireMm, end.formMm);
    expectSameSingles(outcome.layerCountsTried, end.layerCountsTried);
    EXPECT_FALSE(outcome.reported);
    if (!end.faultKind) {
      EXPECT_FALSE(outcome.fault.has_value());
      EXPECT_TRUE(outcome.turnLimitHit);
      EXPECT_TRUE(sameSingle(outcome.turnCount, 9999.6953125f));
      continue;
    }
    // Leaves the test if there is no fault, because the checks below dereference it.
    ASSERT_TRUE(outcome.fault.has_value());
    EXPECT_EQ(outcome.fault->kind, *end.faultKind);
    EXPECT_EQ(outcome.fault->operation, end.faultOperation);
    EXPECT_EQ(outcome.faultLine, end.faultLine);
  }
}

// Faults inside the turn loop, met with no event pending: each names its
// operation and step, and the state keeps what the steps before it stored
// (the stored figures are set beforehand to a mark that shows an untouched
// field). Among them invariants no run of the program can hold (no layers,
// a NaN or infinite mean diameter), and a fault in the second pass only.
TEST_F(SearchTest, TurnLoopFaultsNameTheirStepAndKeepTheEarlierFigures) {
  // None of the lengths or inductances these rows can produce is -7, so finding it afterwards
  // proves that the field was not written.
  constexpr float kMark = -7.0f;
  constexpr float kInf = std::numeric_limits<float>::infinity();
  // Values go in as inches and microhenries, without conversion. The first midpoint is 5000.5, so
  // wire of 0.02 gives a length of 100.01. In the last row the inductance is about 1.67e38 at
  // 5000.5 turns, below the target, which raises the low bound; at 7500.25 turns it is about
  // 3.75e38, more than a single can hold.
  const struct TurnFault {
    const char* what;
    float target, wire, layers, meanDiameter;
    FaultKind kind;
    FaultOperation operation;
    StepLine line;
    float turnCount, turnsLow, windingLength;  // kMark: not stored
  } faults[] = {
      {"no layers", 1, 0.02f, 0, 1, FaultKind::DivisionByZero, FaultOperation::WindingLength,
       line::kTurnWindingLength, 5000.5f, 1, kMark},
      {"no layers, no wire", 1, 0, 0, 1, FaultKind::InvalidOperation,
       FaultOperation::WindingLength, line::kTurnWindingLength, 5000.5f, 1, kMark},
      {"a winding beyond the single range", 1, 1e35f, 1, 1, FaultKind::Overflow,
       FaultOperation::WindingLength, line::kTurnWindingLength, 5000.5f, 1, kMark},
      {"an inductance beyond it", 1, 0.02f, 1, 1e33f, FaultKind::Overflow,
       FaultOperation::WheelerInductance, line::kTurnInductance, 5000.5f, 1, 100.01f},
      {"a NaN mean diameter", 1, 0.02f, 1, std::nanf(""), FaultKind::InvalidOperation,
       FaultOperation::WheelerInductance, line::kTurnInductance, 5000.5f, 1, 100.01f},
      {"an infinite mean diameter", 1, 0.02f, 1, kInf, FaultKind::InvalidOperation,
       FaultOperation::WheelerInductance, line::kTurnInductance, 5000.5f, 1, 100.01f},
      {"beyond the single range in the second pass", 3.4e38f, 0.02f, 1, 1e32f,
       FaultKind::Overflow, FaultOperation::WheelerInductance, line::kTurnInductance, 7500.25f,
       5000.5f, 150.005f},
  };
  for (const TurnFault& fault : faults) {
    SCOPED_TRACE(fault.what);
    const CoilInputs inputs{fault.target, fault.wire, 1};
    SearchState state;
    state.layerCount = fault.layers;
    state.meanDiameterIn = fault.meanDiameter;
    state.windingLengthIn = kMark;
    state.inductanceUh = kMark;
    // Declared outside the try block so that the handler can still ask it which step was entered
    // last.
    StepGate gate;
    try {
      searchTurns(inputs, state, gate);
      ADD_FAILURE() << "no fault";
    } catch (const ArithmeticFault& thrown) {
      EXPECT_EQ(thrown.kind, fault.kind);
      EXPECT_EQ(thrown.operation, fault.operation);
      EXPECT_EQ(gate.line(), fault.line);
    }
    EXPECT_TRUE(sameSingle(state.turnCount, fault.turnCount));
    EXPECT_TRUE(sameSingle(state.turnsLow, fault.turnsLow));
    if (fault.windingLength == kMark) {
      EXPECT_TRUE(sameSingle(state.windingLengthIn, kMark));
    } else {
      EXPECT_NEAR(state.windingLengthIn, fault.windingLength, 1e-3);
    }
    // The inductance of the faulting pass is never stored; a pass before it
    // left its own.
    EXPECT_EQ(state.inductanceUh == kMark, fault.turnsLow == 1);
  }
}

TEST_F(SearchTest, WireZeroEndsOnOneLayerWithTheWholeTurnCountStored) {
  // Finishing stores the whole turn count before the resistance faults.
  const CoilInputs inputs{convertInductance(1), convertDiameter(0), convertDiameter(20)};
  SearchState state;
  StepGate gate;
  // With wire 0 the winding has length 0, which is not longer than one inch, so the search stops
  // at its first layer count.
  searchLayers(inputs, state, gate, [] {});
  EXPECT_TRUE(sameSingle(state.layerCount, 1));
  try {
    finishDesign(inputs, state, gate);
    FAIL() << "no fault";
  } catch (const ArithmeticFault& fault) {
    EXPECT_EQ(fault.kind, FaultKind::DivisionByZero);
  }
  // The search left 138.01022338867188 turns, rounded here to the nearest whole number.
  EXPECT_TRUE(sameSingle(state.turnCount, 138));
}

// ------------------------------------------------------------ turn search

// One turn search and what it leaves. A NAN figure and an empty midpoint list
// are not checked.
struct TurnCase {
  // The defaults let a case name only the fields it cares about. A case without a midpoint list
  // must give midpointCount, which is compared whenever the list is empty.
  std::string name{};
  // The target is already in microhenries, while the two diameters are in millimetres and are
  // converted by run().
  float targetUh = 0, wireMm = 0, formMm = 0, layerCount = 0;
  std::vector<float> midpoints{};  // every midpoint, in order
  std::size_t midpointCount = 0;
  float turnCount = NAN;  // the last midpoint
  float windingLengthIn = NAN, inductanceUh = NAN;
  float meanDiameterIn = NAN, windingDepthIn = NAN, turnsLow = NAN, turnsHigh = NAN;
  bool turnLimitHit = false;
};

// Since NaN stands for "not checked", a case cannot use it to expect a NaN result.
void expectSameIfChecked(float actual, float expected, const char* what) {
  if (!std::isnan(expected)) {
    EXPECT_TRUE(sameSingle(actual, expected)) << what;
  }
}

class TurnSearchTest : public SearchTest {
 protected:
  // One turn search as the layer search would run it for `layerCount`.
  StepRecord run(const TurnCase& turnCase) {
    inputs_ = {turnCase.targetUh, convertDiameter(turnCase.wireMm),
               convertDiameter(turnCase.formMm)};
    // Only the layer count and mean diameter are set. Whatever else an earlier run left in state_
    // stays, so searchTurns has to reset its own bounds and flag.
    state_.layerCount = turnCase.layerCount;
    state_.meanDiameterIn =
        meanDiameter(inputs_.wireDiameterIn, turnCase.layerCount, inputs_.formDiameterIn);
    return recordSteps(state_, [&](StepGate& gate) { searchTurns(inputs_, state_, gate); });
  }

  CoilInputs inputs_;
  SearchState state_;
};

TEST_F(TurnSearchTest, SearchesGiveTheirMidpointsAndEnds) {
  // A target below every inductance, zero or negative, lowers the high bound
  // at every pass: the same descent for each.
  const std::vector<float> kAllTheWayDown = {
      5000.5f,          2500.75f,          1250.875f,          625.9375f,
      313.46875f,       157.234375f,       79.1171875f,        40.05859375f,
      20.529296875f,    10.7646484375f,    5.88232421875f,     3.441162109375f,
      2.2205810546875f, 1.61029052734375f, 1.305145263671875f, 1.1525726318359375f};
  // The bounds start at 1 and 10000, hence the first midpoint 5000.5. In the worked search the
  // bounds 1374.4968 and 1374.5350 round to 1374 and 1375, so it goes on; 1374.5159 and 1374.5350
  // both round to 1375, so the next midpoint, 1374.5254, is the last.
  std::vector<TurnCase> cases = {
      {.name = "worked search, 1 mH on one layer, ends with the bounds rounding alike",
       .targetUh = 1000,
       .wireMm = 0.5f,
       .formMm = 20,
       .layerCount = 1,
       .midpoints = {5000.5f,
                     2500.75f,
                     1250.875f,
                     1875.8125f,
                     1563.34375f,
                     1407.109375f,
                     1328.9921875f,
                     1368.05078125f,
                     1387.580078125f,
                     1377.8154296875f,
                     1372.93310546875f,
                     1375.374267578125f,
                     1374.1536865234375f,
                     1374.763916015625f,
                     1374.458740234375f,
                     1374.611328125f,
                     1374.5350341796875f,
                     1374.496826171875f,
                     1374.515869140625f,
                     1374.525390625f},
       .windingLengthIn = 27.057586669921875f,
       .inductanceUh = 999.9999389648438f,
       .meanDiameterIn = 0.8070865869522095f,
       .windingDepthIn = 0.019685039296746254f,
       .turnsLow = 1374.515869140625f,
       .turnsHigh = 1374.5350341796875f},
      {.name = "two layers of the worked coil",
       .targetUh = 1000,
       .wireMm = 0.5f,
       .formMm = 20,
       .layerCount = 2,
       .midpointCount = 16,
       .turnCount = 678.8802490234375f,
       .windingLengthIn = 6.681892395019531f,
       .inductanceUh = 999.9326782226562f,
       .meanDiameterIn = 0.82677161693573f},
      {.name = "wire 0 still converges",
       .targetUh = 1000,
       .wireMm = 0,
       .formMm = 20,
       .layerCount = 1,
       .midpointCount = 15,
       .turnCount = 138.01022338867188f,
       .windingLengthIn = 0,
       .inductanceUh = 999.8331298828125f,
       .windingDepthIn = 0},
      {.name = "beyond reach: the eleventh and fifteenth midpoints are ties",
       .targetUh = 1e30f,
       .wireMm = 0.5f,
       .formMm = 20,
       .layerCount = 1,
       .midpoints = {5000.5f, 7500.25f, 8750.125f, 9375.0625f, 9687.53125f, 9843.765625f,
                     9921.8828125f, 9960.94140625f, 9980.470703125f, 9990.2353515625f,
                     9995.1171875f, 9997.55859375f, 9998.779296875f, 9999.3896484375f,
                     9999.6953125f},
       .turnLimitHit = true},
      {.name = "target 0",
       .targetUh = 0,
       .wireMm = 0.5f,
       .formMm = 20,
       .layerCount = 1,
       .midpoints = kAllTheWayDown},
      {.name = "negative target",
       .targetUh = -1000,
       .wireMm = 0.5f,
       .formMm = 20,
       .layerCount = 1,
       .midpoints = kAllTheWayDown},
  };
  // Beyond reach, the bisection never looks at the diameters.
  for (const float wireMm : {0.05f, 0.5f, 3.0f}) {
    // Form 0 is usable here because the wire alone gives the coil a mean diameter above zero, so
    // the inductance is not 0 / 0.
    for (const float formMm : {0.0f, 20.0f, 300.0f}) {
      cases.push_back({.name = "beyond reach, " + std::to_string(wireMm) + " mm on " +
                               std::to_string(formMm) + " mm",
                       .targetUh = 1e30f,
                       .wireMm = wireMm,
                       .formMm = formMm,
                       .layerCount = 1,
                       .midpointCount = 15,
                       .turnCount = 9999.6953125f,
                       .turnsLow = 9999.3896484375f,
                       .turnLimitHit = true});
    }
  }
  for (const TurnCase& turnCase : cases) {
    SCOPED_TRACE(turnCase.name);
    const StepRecord record = run(turnCase);
    if (!turnCase.midpoints.empty()) {
      expectSameSingles(record.midpoints, turnCase.midpoints);
      EXPECT_TRUE(sameSingle(state_.turnCount, turnCase.midpoints.back()));
    } else {
      EXPECT_EQ(record.midpoints.size(), turnCase.midpointCount);
    }
    EXPECT_EQ(state_.turnLimitHit, turnCase.turnLimitHit);
    expectSameIfChecked(state_.turnCount, turnCase.turnCount, "turn count");
    expectSameIfChecked(state_.windingLengthIn, turnCase.windingLengthIn, "winding length");
    expectSameIfChecked(state_.inductanceUh, turnCase.inductanceUh, "inductance");
    expectSameIfChecked(state_.meanDiameterIn, turnCase.meanDiameterIn, "mean diameter");
    expectSameIfChecked(state_.windingDepthIn, turnCase.windingDepthIn, "winding depth");
    expectSameIfChecked(state_.turnsLow, turnCase.turnsLow, "low bound");
    expectSameIfChecked(state_.turnsHigh, turnCase.turnsHigh, "high bound");
  }
}

TEST_F(TurnSearchTest, EachSearchStartsAfresh) {
  // Leaves the flag set and the bounds close to 10000. If either were carried over, the second
  // search could not give the worked search's twenty midpoints.
  run({.targetUh = 1e30f, .wireMm = 0.5f, .formMm = 20, .layerCount = 1});
  ASSERT_TRUE(state_.turnLimitHit);
  const StepRecord record = run({.targetUh = 1000, .wireMm = 0.5f, .formMm = 20, .layerCount = 1});
  EXPECT_EQ(record.midpoints.size(), 20u);
  EXPECT_FALSE(state_.turnLimitHit);
  EXPECT_TRUE(sameSingle(state_.turnCount, 1374.525390625f));
}

// ------------------------------------------------------------ step lines

std::vector<StepLine> repeated(std::initializer_list<StepLine> lines, int times) {
  std::vector<StepLine> out;
  for (int i = 0; i < times; ++i) out.insert(out.end(), lines);
  return out;
}

// A part may be a braced list of lines or the result of repeated(), and the parts are kept in the
// order given.
std::vector<StepLine> joined(std::initializer_list<std::vector<StepLine>> parts) {
  std::vector<StepLine> out;
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

TEST_F(SearchTest, ZeroTargetRunEntersTheListedStepsInOrder) {
  // Every inductance lies above the target: fifteen passes through both
  // comparisons, then the bounds round alike on the sixteenth.
  const CoilInputs inputs{convertInductance(0), convertDiameter(0.5f), convertDiameter(20)};
  SearchState state;
  // searchLayers calls its last argument once for each layer count it tries; this run tries one.
  int dots = 0;
  const StepRecord record = recordSteps(state, [&](StepGate& gate) {
    searchLayers(inputs, state, gate, [&] { ++dots; });
    finishDesign(inputs, state, gate);
  });
  const auto expected = joined({
      {260, 500, 505, 510, 2010},
      repeated({2060, 2070, 2080, 2090, 2100, 2110, 2120}, 15),
      {2060, 2070, 2080, 2090, 3000, 520, 530, 550, 560, 580, 590},
  });
  EXPECT_EQ(record.lines, expected);
  EXPECT_EQ(dots, 1);
}

TEST_F(SearchTest, TurnLimitPassesEnterTheListedStepsInOrder) {
  // A negative wire: every inductance falls short, every pass hits the limit
  // after fifteen midpoints, and no winding is longer than one inch.
  const CoilInputs inputs{convertInductance(1), convertDiameter(-0.5f), convertDiameter(20)};
  SearchState state;
  const StepRecord record =
      recordSteps(state, [&](StepGate& gate) { searchLayers(inputs, state, gate, [] {}); });
  // An inductance below the target raises the low bound at 2110 and starts the next midpoint, so
  // 2120 is never entered. The fifteenth midpoint meets the limit at 2100 and returns. That makes
  // 4 + 14 * 6 + 7 = 95 lines to a pass.
  const auto pass = joined({
      {500, 505, 510, 2010},
      repeated({2060, 2070, 2080, 2090, 2100, 2110}, 14),
      {2060, 2070, 2080, 2090, 2100, 3000, 520},
  });
  std::vector<StepLine> expected = {260};
  for (int n = 1; n <= 99; ++n) expected.insert(expected.end(), pass.begin(), pass.end());
  // Entered once, after pass 99, and the search ends there with the count left at 100.
  expected.push_back(530);
  EXPECT_EQ(record.lines, expected);
  EXPECT_TRUE(sameSingle(state.layerCount, 100));
}

TEST_F(SearchTest, InductanceEqualToTheTargetEndsTheSearchAtOnce) {
  CoilInputs inputs{0, convertDiameter(0.5f), convertDiameter(20)};
  SearchState state;
  state.layerCount = 1;
  state.meanDiameterIn = meanDiameter(inputs.wireDiameterIn, 1, inputs.formDiameterIn);
  const float firstTurns = 5000.5f;
  // Built from the same functions in the same order as the search uses, so that the first pass
  // reaches exactly this single. A target rounded in any other way could miss equality and start a
  // second pass.
  inputs.targetInductanceUh = wheelerInductance(state.meanDiameterIn, firstTurns,
                                                windingLength(firstTurns, inputs.wireDiameterIn, 1),
                                                windingDepth(1, inputs.wireDiameterIn));
  const StepRecord record =
      recordSteps(state, [&](StepGate& gate) { searchTurns(inputs, state, gate); });
  EXPECT_EQ(record.lines,
            (std::vector<StepLine>{2010, 2060, 2070, 2080, 2090, 2100, 2110, 2120, 3000}));
  EXPECT_TRUE(sameSingle(state.turnCount, firstTurns));
  EXPECT_FALSE(state.turnLimitHit);
}

TEST_F(SearchTest, ABreakAtAStepLeavesWhatTheEarlierStepsStored) {
  const CoilInputs inputs{convertInductance(1), convertDiameter(0.5f), convertDiameter(20)};
  SearchState state;
  int times = 2;
  StepWatch watch([&](StepLine step) {
    // Throws as the second pass is about to compute its inductance. The first midpoint, 5000.5,
    // was too high and has become the high bound, and 2500.75 is already stored.
    if (step == line::kTurnInductance && --times == 0) throw step;
  });
  int dots = 0;
  EXPECT_THROW(searchLayers(inputs, state, watch.gate, [&] { ++dots; }), StepLine);
  // The dot is given before the turn search has finished, so the interrupted layer count has its
  // dot too.
  EXPECT_EQ(dots, 1);
  EXPECT_TRUE(sameSingle(state.turnCount, 2500.75f));  // the second midpoint is stored
  EXPECT_TRUE(sameSingle(state.turnsHigh, 5000.5f));
}

// ------------------------------------------------------------ the stuck bracket

TEST_F(SearchTest, StuckBracketEndsWithTheFlagClearAndTheLastMidpoint) {
  // 5000 mH, 0.5 mm, 50 mm: at 85 layers the bounds become the neighbouring
  // singles 9447.4990234375 and 9447.5, the target lies between their
  // inductances and the midpoint rounds back onto a bound.
  const CoilInputs inputs{convertInductance(5000), convertDiameter(0.5f), convertDiameter(50)};
  SearchState state;
  std::vector<StepLine> pass;  // the lines of the pass at 85 layers
  SearchState atReturn;
  StepWatch watch([&](StepLine step) {
    // Turn search steps are numbered from kTurnBounds upwards, so this keeps them and drops the
    // layer search's own steps.
    if (state.layerCount != 85 || step < line::kTurnBounds) return;
    pass.push_back(step);
    // A copy is needed because the passes for later layer counts overwrite `state`.
    if (step == line::kTurnReturn) atReturn = state;
  });
  searchLayers(inputs, state, watch.gate, [] {});
  const SearchState& s = atReturn;
  // These bounds round to 9447 and, by ties to even, 9448, so the test for bounds that round alike
  // can never end the pass. Their midpoint, 9447.49951171875, lies between two neighbouring
  // singles and must be stored as one of them.
  EXPECT_TRUE(sameSingle(s.turnsLow, 9447.4990234375f));
  EXPECT_TRUE(sameSingle(s.turnsHigh, 9447.5f));
  EXPECT_FALSE(s.turnLimitHit);
  EXPECT_TRUE(s.turnCount == s.turnsLow || s.turnCount == s.turnsHigh);
  // Recomputing from the stored turn count shows that the length and inductance belong to the last
  // midpoint and not to the pass before it.
  EXPECT_TRUE(sameSingle(s.windingLengthIn,
                         windingLength(s.turnCount, inputs.wireDiameterIn, s.layerCount)));
  EXPECT_TRUE(sameSingle(s.inductanceUh, wheelerInductance(s.meanDiameterIn, s.turnCount,
                                                           s.windingLengthIn, s.windingDepthIn)));
  // The pass ends at a target comparison, right after the repeated midpoint.
  ASSERT_GE(pass.size(), 3u);
  // The last recorded line is the return, so the one before it is the test that ended the pass.
  // The size check above keeps this index from wrapping.
  const StepLine lastTest = pass[pass.size() - 2];
  EXPECT_TRUE(lastTest == line::kTurnBelowTarget || lastTest == line::kTurnAboveTarget);
  // The search goes on past the stuck pass to a report.
  EXPECT_TRUE(sameSingle(state.layerCount, 147));
  EXPECT_LE(state.turnCount, kTurnLimit);
}

// ------------------------------------------------------------ layer counts

TEST(LayerCountTest, IncrementStopsChangingTheCountAtTwoToTheTwentyFour) {
  EXPECT_TRUE(sameSingle(nextLayerCount(1), 2));
  EXPECT_TRUE(sameSingle(nextLayerCount(16777215), 16777216));
  // Singles are two apart from 16777216 on. 16777217 is a tie between its neighbours and rounds
  // back to the even one.
  EXPECT_TRUE(sameSingle(nextLayerCount(16777216), 16777216));
}

#if ZEPRA_LONG_SWEEPS
TEST_F(SearchTest, HugeWireEndsTheLayerSearchAtTwoToTheTwentyFourLayers) {
  // A 2000-inch wire keeps every winding longer than one inch and the target
  // beyond reach, so the search steps by two up to the count that adding one
  // no longer changes, and stops there.
  const CoilInputs inputs{1e30f, 2000, 0};
  SearchState state;
  StepGate gate;
  long passes = 0;
  searchLayers(inputs, state, gate, [&] { ++passes; });
  EXPECT_TRUE(sameSingle(state.layerCount, 16777216));
  // 99 passes by single layers, then the odd counts from 101 to 16777215, 8388558 of them: 8388657
  // passes in all.
  EXPECT_EQ(passes, 99 + (16777215 - 101) / 2 + 1);
  EXPECT_TRUE(state.turnLimitHit);
  // At 16777215 layers the winding is still about 1.19 inches long, so it is not the length test
  // that ends the search.
  EXPECT_GT(state.windingLengthIn, 1);
}
#endif

}  // namespace
}  // namespace zepra

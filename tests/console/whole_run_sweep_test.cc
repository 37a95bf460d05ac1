// Whole runs of the program's dialogue on in-memory streams against the exact
// reference, answered with singles typed so that they read back exactly:
// the progress dots (one per layer count tried), the report rows with every
// figure as the reference formats it, the turn-limit message, or the failure
// row with the line of the step and the operation in which the fault arose.

#include <gtest/gtest.h>

#include <string>

#include "calc/arithmetic_mode.h"
#include "console/edition_texts.h"
#include "tests/support/big_format_reference.h"
#include "tests/support/calc_bits.h"
#include "tests/support/calc_reference.h"
#include "tests/support/calc_sweep.h"
#include "tests/support/calc_whole_run.h"

namespace zepra {
namespace {

constexpr StepLine kConvertInductanceLine = 215;

std::string messageOf(FaultKind kind) {
  return kind == FaultKind::DivisionByZero ? "Division by zero" : "Overflow";
}

void expectSameRun(const testing::SweepAnswers& answers) {
  const auto [answerMh, wireMm, formMm] = answers;
  SCOPED_TRACE(::testing::Message() << describeSingle(answerMh) << " mH, " << describeSingle(wireMm)
                                    << " mm, " << describeSingle(formMm) << " mm");
  const EditionTexts& texts = englishTexts();
  const reference::DesignOutcome expected = reference::runDesign(answerMh, wireMm, formMm);
  const testing::DialogueRun run = testing::runWholeDialogue(texts, answerMh, wireMm, formMm);
  ASSERT_TRUE(run.typedExactly);
  EXPECT_EQ(run.exitCode, 0);
  ASSERT_EQ(run.progressShown, !(expected.fault && expected.faultLine == kConvertInductanceLine))
      << run.transcript;
  EXPECT_EQ(run.progressDots, expected.layerCountsTried.size());

  // The report rows computed before any fault, in order.
  std::string::size_type from = 0;
  for (const ReportLineText& row : texts.reportLines) {
    const auto index = static_cast<std::size_t>(row.item);
    if (index >= expected.figures.size()) break;
    std::string text =
        std::string(row.label) + test::referenceFormatSingle(expected.figures[index]) + " ";
    if (row.unit) text += *row.unit;
    text += "\r\n";
    const std::string::size_type at = run.rest.find(text, from);
    ASSERT_NE(at, std::string::npos) << "missing row " << text << " in\n" << run.rest;
    from = at + text.size();
  }
  const bool turnLimit = !expected.fault && !expected.reported;
  EXPECT_EQ(run.rest.find(texts.turnLimitMessage) != std::string::npos, turnLimit) << run.rest;

  ASSERT_EQ(run.failure.has_value(), expected.fault.has_value()) << run.rest;
  if (expected.fault) {
    EXPECT_EQ(run.failure->message, messageOf(expected.fault->kind));
    EXPECT_EQ(run.failure->line, expected.faultLine);
    EXPECT_EQ(run.failure->segment, 0x1000u + expected.faultLine);
    EXPECT_EQ(run.failure->offset, 16u * static_cast<unsigned>(expected.fault->operation));
  }
}

class WholeRunSweepTest : public ::testing::Test {
 protected:
  void SetUp() override { setArithmeticMode(); }
};

TEST_F(WholeRunSweepTest, TabledAndBoundaryRunsMatchTheReference) {
  for (const auto& run : testing::boundaryRuns()) expectSameRun(run);
}

TEST_F(WholeRunSweepTest, RandomRunsMatchTheReference) {
  for (const auto& run : testing::randomTypedRuns(testing::kRandomSweepRuns)) {
    // -0 cannot be typed (it reads as +0); the calculation's own sweep has it.
    if (!testing::typesExactly(run.answerMh) || !testing::typesExactly(run.wireMm) ||
        !testing::typesExactly(run.formMm)) {
      continue;
    }
    ASSERT_NO_FATAL_FAILURE(expectSameRun(run));
  }
}

TEST_F(WholeRunSweepTest, RandomBitPatternsMatchTheReference) {
  for (const auto& run :
       testing::randomBitPatternRuns(testing::kRandomSweepRuns / 3, testing::typesExactly)) {
    ASSERT_NO_FATAL_FAILURE(expectSameRun(run));
  }
}

}  // namespace
}  // namespace zepra

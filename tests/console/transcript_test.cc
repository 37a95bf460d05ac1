// Whole runs in the stream mode, byte for byte, against an independent
// computation: the answers read by the big-integer reader, the design by the
// exact reference, every figure by the big-integer formatter, and the layout
// by the fit rule counted out here.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "calc/bit_cast.h"
#include "calc/fault.h"
#include "console/edition_texts.h"
#include "tests/support/big_answer_reference.h"
#include "tests/support/big_format_reference.h"
#include "tests/support/calc_reference.h"
#include "tests/support/redirected_run.h"

namespace zepra {
namespace {

// The stream as the rules lay it out: items move to a new line when they
// would pass column 80, except at column 1.
class ExpectedStream {
 public:
  void item(const std::string& text) {
    if (text.size() > static_cast<std::size_t>(80 - (column_ - 1)) && column_ != 1) end();
    raw(text);
  }
  void raw(const std::string& text) {
    bytes_ += text;
    column_ += static_cast<int>(text.size());
  }
  void end() {
    bytes_ += "\r\n";
    column_ = 1;
  }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
  int column_ = 1;
};

float singleOf(std::uint32_t bits) { return bitCast<float>(bits); }

// The failure report's row, written out here rather than taken from the
// program: the message, the step's line, the module name padded to eight,
// and the address: segment 1000 + the line, offset 16 times the place's code.
std::string expectedFailureRow(std::string_view message, unsigned line, unsigned placeCode) {
  char row[160];
  std::snprintf(row, sizeof row, "%.*s in line %u of module ZEPRA    at address %04X:%04X",
                static_cast<int>(message.size()), message.data(), line, 0x1000U + line,
                placeCode * 16U);
  return row;
}

constexpr unsigned kAnswerInputPlace = 0x20;

std::string_view expectedFaultMessage(FaultKind kind) {
  return kind == FaultKind::DivisionByZero ? "Division by zero" : "Overflow";
}

std::string expectedTranscript(const EditionTexts& texts, const std::vector<std::string>& answers) {
  ExpectedStream out;
  for (const BannerLineText& line : texts.bannerLines) {
    out.item(std::string(line.text));
    out.end();
  }
  const std::string_view prompts[] = {texts.inductancePrompt, texts.wireDiameterPrompt,
                                      texts.formDiameterPrompt};
  const unsigned askLines[] = {210, 220, 230};
  float values[3] = {};
  std::size_t next = 0;
  for (int question = 0; question < 3; ++question) {
    for (;;) {
      out.raw(std::string(prompts[question]) + "? ");
      if (next == answers.size()) {
        out.end();
        out.raw(expectedFailureRow("Input past end of file", askLines[question],
                                   kAnswerInputPlace));
        out.end();
        return out.bytes();
      }
      const std::string& answer = answers[next++];
      out.raw(answer);
      out.end();
      const test::ReferenceAnswer read = test::referenceParseAnswer(answer);
      if (read.accepted) {
        values[question] = singleOf(read.bits);
        break;
      }
      out.end();
      if (!read.message.empty()) {
        out.raw(read.message);
        out.end();
      }
      out.raw("Redo from start");
      out.end();
    }
  }
  const reference::DesignOutcome design = reference::runDesign(values[0], values[1], values[2]);
  const auto failure = [&] {
    out.end();
    out.raw(expectedFailureRow(expectedFaultMessage(design.fault->kind), design.faultLine,
                               static_cast<unsigned>(design.fault->operation)));
    out.end();
    return out.bytes();
  };
  if (design.fault && design.faultLine == 215) return failure();  // the first conversion
  out.end();
  out.item(std::string(texts.progressWord));
  for (std::size_t dot = 0; dot < design.layerCountsTried.size(); ++dot)
    out.item(std::string(texts.progressDot));
  const bool faultInReport = design.faultLine >= 815 && design.faultLine <= 900;
  if (design.fault && !faultInReport) return failure();  // in a search or the finishing
  if (design.turnCount > 9999.0F) {
    out.item(std::string(texts.turnLimitMessage));
    out.end();
    return out.bytes();
  }
  out.end();
  out.end();
  for (const ReportLineText& row : texts.reportLines) {
    out.item(std::string(row.label));
    const auto index = static_cast<std::size_t>(row.item);
    if (index >= design.figures.size()) return failure();
    out.item(test::referenceFormatSingle(design.figures[index]) + " ");
    if (row.unit) out.item(std::string(*row.unit));
    out.end();
  }
  return out.bytes();
}

// Answers of many magnitudes and spellings, with a refused one now and then.
std::string randomAnswer(std::mt19937_64& random, double low, double high) {
  std::uniform_real_distribution<double> exponent(std::log10(low), std::log10(high));
  std::uniform_int_distribution<int> pick(0, 19);
  const int kind = pick(random);
  if (kind == 0) return "0";
  if (kind == 1) return "abc";
  if (kind == 2) return "1.5%";
  double value = std::pow(10.0, exponent(random));
  if (kind == 3) value = -value;
  char text[64];
  const int digits = 1 + pick(random) % 9;
  std::snprintf(text, sizeof text, kind == 4 ? "%.*E" : "%.*g", digits, value);
  return text;
}

void compareRandomRuns(const EditionTexts& texts, std::uint64_t seed, int runs) {
  std::mt19937_64 random(seed);
  const double ranges[3][2] = {{1e-4, 1e5}, {0.02, 5.0}, {0.5, 300.0}};
  for (int run = 0; run < runs; ++run) {
    std::vector<std::string> answers;
    for (const auto& range : ranges) {
      do {
        answers.push_back(randomAnswer(random, range[0], range[1]));
      } while (!test::referenceParseAnswer(answers.back()).accepted);
    }
    if (run % 50 == 49) answers.pop_back();  // the input ends at the third question
    std::string input;
    for (const std::string& answer : answers) input += answer + "\r\n";
    const testing::RedirectedRun output = testing::runRedirected(texts, input);
    EXPECT_EQ(output.exitCode, 0);
    ASSERT_EQ(output.out, expectedTranscript(texts, answers)) << "answers: " << input;
  }
}

#if ZEPRA_LONG_SWEEPS
constexpr int kRuns = 3000;
#else
constexpr int kRuns = 150;
#endif

TEST(Transcript, EnglishRunsMatchTheIndependentComputation) {
  compareRandomRuns(englishTexts(), 20261222, kRuns);
}

TEST(Transcript, RussianRunsMatchTheIndependentComputation) {
  compareRandomRuns(russianTexts(), 866, kRuns);
}

}  // namespace
}  // namespace zepra

// The table's rows against whole runs of the dialogue in memory: the same
// answers typed into the run give the same outcome, and every figure the
// table writes is the report's figure text.

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <random>
#include <string>

#include "calc/arithmetic_mode.h"
#include "calc/bit_cast.h"
#include "console/answer_parser.h"
#include "console/edition_texts.h"
#include "console/messages.h"
#include "table/design_row.h"
#include "table/figure_text.h"
#include "tests/support/calc_sweep.h"
#include "tests/support/redirected_run.h"

namespace zepra::table {
namespace {

// What the whole run shows for the answers: the report's figure texts by
// item, the turn-limit message, a refusal row or a failure row.
struct RunShown {
  std::string transcript;
  std::array<std::string, kFigureCount> figures;  // by Figure, as the table writes them
  bool report = false;
};

RunShown runDialogue(const RowAnswers& answers) {
  RunShown shown;
  // The run reads each answer after the one before was read: a refused
  // answer ends the input there, so the run shows its refusal and then the
  // end of the input.
  std::string input;
  for (const std::string* answer :
       {&answers.inductanceMh, &answers.wireDiameterMm, &answers.formDiameterMm}) {
    input += *answer + "\r\n";
    if (parseAnswer(*answer).refusal) break;
  }
  shown.transcript = testing::runRedirected(englishTexts(), input).out;
  for (const ReportLineText& row : englishTexts().reportLines) {
    const std::size_t at = shown.transcript.find(std::string(row.label));
    if (at == std::string::npos) continue;
    shown.report = true;
    std::string text = shown.transcript.substr(at + row.label.size());
    text = text.substr(0, text.find("\r\n"));
    if (row.unit) text = text.substr(0, text.size() - row.unit->size());
    // The blank of a positive number's sign and the blank after it go; a
    // leading point gets its zero.
    text = text.substr(text.starts_with(' ') ? 1 : 0);
    text.pop_back();
    if (text.starts_with('.')) text = "0" + text;
    if (text.starts_with("-.")) text = "-0" + text.substr(1);
    for (std::size_t figure = 0; figure < kFigureCount; ++figure)
      if (reportItemOf(static_cast<Figure>(figure)) == row.item) shown.figures[figure] = text;
  }
  return shown;
}

void expectSameAsRun(const RowAnswers& answers) {
  SCOPED_TRACE(answers.inductanceMh + " | " + answers.wireDiameterMm + " | " +
               answers.formDiameterMm);
  StepGate gate;
  const RowOutcome outcome = designRow(answers, gate);
  const RunShown run = runDialogue(answers);
  switch (outcome.status) {
    case RowStatus::designed:
      ASSERT_TRUE(run.report) << run.transcript;
      for (std::size_t figure = 0; figure < kFigureCount; ++figure)
        EXPECT_EQ(reportFigureText(outcome.figures[figure]), run.figures[figure]);
      break;
    case RowStatus::turnLimit:
      EXPECT_NE(run.transcript.find("ERROR - turns count larger than 10000\r\n"),
                std::string::npos)
          << run.transcript;
      EXPECT_FALSE(run.report);
      break;
    case RowStatus::failed:
      EXPECT_NE(run.transcript.find("\r\n" + outcome.detail + "\r\n"), std::string::npos)
          << outcome.detail << "\n" << run.transcript;
      break;
    case RowStatus::refused: {
      // The detail's reason starts with the dialogue's own row, if it has one.
      const std::size_t reason = outcome.detail.find("\": ") + 3;
      std::string expected = "\r\nRedo from start\r\n";
      for (const std::string_view row : {message::kOverflow, message::kTypeMismatch})
        if (outcome.detail.compare(reason, row.size(), row) == 0)
          expected = "\r\n" + std::string(row) + expected;
      EXPECT_NE(run.transcript.find(expected), std::string::npos)
          << outcome.detail << "\n" << run.transcript;
      break;
    }
    case RowStatus::badRow: FAIL() << "a row of three answers is never bad";
  }
}

std::string typed(float value) { return shortestFigureText(value); }

TEST(DesignRow, BoundaryRunsAsTheDialogue) {
  setArithmeticMode();
  for (const auto& run : testing::boundaryRuns())
    expectSameAsRun({typed(run.answerMh), typed(run.wireMm), typed(run.formMm)});
}

TEST(DesignRow, RandomRunsAsTheDialogue) {
  setArithmeticMode();
  for (const auto& run : testing::randomTypedRuns(300))
    expectSameAsRun({typed(run.answerMh), typed(run.wireMm), typed(run.formMm)});
}

// Answers in the written forms of the grammar and refused ones, each in
// every place.
TEST(DesignRow, WrittenFormsAndRefusalsAsTheDialogue) {
  setArithmeticMode();
  const std::vector<std::string> forms{
      "1E3",  "&H10", "2.5#", " 20",  "0,5",     "0.5 mm", "1.2.3", "1E39", "40000%", "1.5%",
      "abc",  "",     ".5",   "2D-1", "&O17",    "-0",     "&HFFFFFFFFF", "1e5e5", "12abc", "+.1!"};
  for (const std::string& form : forms) {
    expectSameAsRun({form, "0.5", "20"});
    expectSameAsRun({"1", form, "20"});
    expectSameAsRun({"1", "0.5", form});
  }
}

TEST(DesignRow, RefusalsNameTheAnswerAndWhy) {
  setArithmeticMode();
  StepGate gate;
  const struct {
    RowAnswers answers;
    std::string detail;
  } cases[] = {
      {{"1", "0,5", "20"}, "wire \"0,5\": a comma is no decimal point"},
      {{"1", "0.5", "20 mm"}, "form \"20 mm\": \"mm\" after the number (no unit may follow it)"},
      {{"1.2.3", "0.5", "20"}, "inductance \"1.2.3\": a second decimal point"},
      {{"1E39", "0.5", "20"},
       "inductance \"1E39\": Overflow: too large for a single-precision number"},
      {{"1", "1.5%", "20"},
       "wire \"1.5%\": Type mismatch: a % or & suffix needs a whole number of its range"},
      {{"1", "0.5", "x"}, "form \"x\": no number"},
      {{"1", "0.5", "&H123456789"},
       "form \"&H123456789\": a hexadecimal or octal number needs more than 32 bits"},
      {{"1\t", "0.5", "20"},
       "inductance \"1\t\": a control character (the dialogue takes it as an editing key)"},
      {{std::string(256, '1'), "0.5", "20"},
       "inductance \"" + std::string(256, '1') + "\": longer than the 255 characters of an answer"},
      // The first answer's conversion fails before the second is read.
      {{"1E36", "x", "20"}, ""},
  };
  for (const auto& entry : cases) {
    const RowOutcome outcome = designRow(entry.answers, gate);
    if (entry.detail.empty()) {
      EXPECT_EQ(outcome.status, RowStatus::failed);
      EXPECT_EQ(outcome.detail, "Overflow in line 215 of module ZEPRA    at address 10D7:0010");
    } else {
      EXPECT_EQ(outcome.status, RowStatus::refused);
      EXPECT_EQ(outcome.detail, entry.detail);
    }
  }
}

// The reason of a refusal found the slow way: the whole answer searched for
// control characters and commas, and for an unreadable answer every shorter
// start of it read until one reads.
std::string slowRefusalReason(std::string_view answer) {
  if (answer.size() > 255) return "longer than the 255 characters of an answer";
  for (const char byte : answer) {
    const auto code = static_cast<unsigned char>(byte);
    if (code < 0x20 || code == 0x7F)
      return "a control character (the dialogue takes it as an editing key)";
  }
  const ParsedAnswer parsed = parseAnswer(answer);
  if (!parsed.refusal) return {};
  if (*parsed.refusal == Refusal::overflow)
    return "Overflow: too large for a single-precision number";
  if (*parsed.refusal == Refusal::typeMismatch)
    return "Type mismatch: a % or & suffix needs a whole number of its range";
  if (answer.find(',') != std::string_view::npos) return "a comma is no decimal point";
  const AnswerText scanned = scanAnswer(answer);
  if (scanned.tooWide) return "a hexadecimal or octal number needs more than 32 bits";
  if (!scanned.anyDigit) return "no number";
  std::size_t readable = answer.size();
  while (readable > 0 && parseAnswer(answer.substr(0, readable)).refusal) --readable;
  std::string_view rest = answer.substr(readable);
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  while (!rest.empty() && rest.back() == ' ') rest.remove_suffix(1);
  if (!rest.empty() && rest.front() == '.') return "a second decimal point";
  std::string reason = "\"" + std::string(rest) + "\" after the number";
  if (!rest.empty() && std::isalpha(static_cast<unsigned char>(rest.front())) != 0)
    reason += " (no unit may follow it)";
  return reason;
}

// Each answer is read once; its value (when read) and its reason are those
// of the slow reading, over random answers of the grammar's characters and others.
TEST(ReadAnswer, OneReadingGivesTheValueAndTheReason) {
  constexpr std::string_view kBytes = "0123456789 .+-eEdD&hHoOfF%#!,xmu\t\x7f";
  std::mt19937 random(31);
  std::vector<std::string> answers{"", " ", std::string(255, '1'), std::string(256, '1'),
                                   std::string(254, ' ') + "1x", "1" + std::string(300, ' ')};
  for (int count = 0; count < 200000; ++count) {
    std::string answer(random() % 9, ' ');
    for (char& byte : answer) byte = kBytes[random() % kBytes.size()];
    answers.push_back(std::move(answer));
  }
  for (const std::string& answer : answers) {
    const AnswerReading reading = readAnswer(answer);
    ASSERT_EQ(reading.refusal, slowRefusalReason(answer)) << '"' << answer << '"';
    if (!reading.refusal.empty()) continue;
    ASSERT_EQ(bitCast<std::uint32_t>(reading.value),
              bitCast<std::uint32_t>(parseAnswer(answer).value))
        << '"' << answer << '"';
  }
}

TEST(FigureText, ReportTextIsTheReportsFigure) {
  const struct {
    float value;
    const char* text;
  } cases[] = {{0.5f, "0.5"},        {-0.5f, "-0.5"},        {26, "26"},
               {1.706919f, "1.706919"}, {9.962286E-02f, "9.962286E-02"}, {1e7f, "1E+07"},
               {0, "0"},            {-0.0f, "0"},           {-1.5e-30f, "-1.5E-30"}};
  for (const auto& entry : cases) EXPECT_EQ(reportFigureText(entry.value), entry.text);
}

// Every single's shortest text reads back to it through the answer grammar
// and through strtof.
TEST(FigureText, ShortestReadsBackExactly) {
  std::mt19937 random(2027);
  for (int i = 0; i < 50000; ++i) {
    const float value = bitCast<float>(static_cast<std::uint32_t>(random()));
    if (!std::isfinite(value)) continue;
    const std::string text = shortestFigureText(value);
    const ParsedAnswer parsed = parseAnswer(text);
    ASSERT_FALSE(parsed.refusal) << text;
    ASSERT_EQ(bitCast<std::uint32_t>(parsed.value), bitCast<std::uint32_t>(value))
        << text;
    ASSERT_EQ(bitCast<std::uint32_t>(std::strtof(text.c_str(), nullptr)),
              bitCast<std::uint32_t>(value))
        << text;
  }
  EXPECT_EQ(shortestFigureText(0.1f), "0.1");
  EXPECT_EQ(shortestFigureText(1e20f), "1e+20");
  EXPECT_EQ(shortestFigureText(1.0021918f), "1.0021918");
}

}  // namespace
}  // namespace zepra::table

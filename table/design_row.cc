/*
 * Runs the dialogue's design steps for one table row, with RowFront standing where the console
 * would be. The steps ask RowFront for each answer, which readAnswer() scans and converts, and
 * hand it each report figure, which it files under the table's column index. A refused answer
 * leaves its reason in the outcome's detail and gives the steps no value. designRow() then turns
 * the way the steps ended into a row status. What a row changes here lives in its own RowOutcome;
 * the file's tables are constant.
 */
#include "table/design_row.h"

#include <array>
#include <optional>
#include <string>
#include <utility>

#include "console/answer_parser.h"
#include "console/design_steps.h"
#include "console/edition_texts.h"
#include "console/line_editor.h"
#include "console/messages.h"
#include "console/run_end.h"

namespace zepra::table {
namespace {

// Indexed by Figure, as is kFigureItems, so the enum and both tables must keep one order: depthMm
// is 5, which gives "depth_mm" here and WindingDepth there.
constexpr std::array<std::string_view, kFigureCount> kFigureNames{
    "layers",   "turns",     "turns_per_layer", "overall_diameter_mm", "mean_diameter_mm",
    "depth_mm", "length_mm", "wire_length_m",   "inductance_mh",       "resistance_ohm"};

constexpr std::array<ReportItem, kFigureCount> kFigureItems{
    ReportItem::LayerCount,      ReportItem::TurnCount,    ReportItem::TurnsPerLayer,
    ReportItem::OverallDiameter, ReportItem::MeanDiameter, ReportItem::WindingDepth,
    ReportItem::WindingLength,   ReportItem::WireLength,   ReportItem::ActualInductance,
    ReportItem::DcResistance};

// The inverse of reportItemOf(). An item missing from kFigureItems would land in column 0, over
// the layer count, so a new report item needs its entry there.
std::size_t figureIndexOf(ReportItem item) {
  for (std::size_t index = 0; index < kFigureCount; ++index)
    if (kFigureItems[index] == item) return index;
  return 0;  // every item is a figure
}

bool isControl(char byte) {
  // Plain char may be signed; without the cast, bytes from 0x80 up would be negative and pass for
  // control characters.
  const auto code = static_cast<unsigned char>(byte);
  return code < 0x20 || code == 0x7F;
}

// Strips spaces only, and returns a view into the caller's text.
std::string_view trimBlanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

AnswerReading refusedFor(std::string reason) { return {0.0F, std::move(reason)}; }

// Why a refused answer is refused, from its one reading: every byte the
// grammar took is a blank or a character of a number, so a control
// character or a comma can only stand in what it left.
std::string refusalReason(std::string_view answer, const AnswerText& scanned, Refusal refusal) {
  // Starts where the grammar stopped: for "0,5" the comma stands in this remainder.
  const std::string_view left = answer.substr(scanned.trailingAt);
  bool comma = false;
  for (const char byte : left) {
    if (isControl(byte)) return "a control character (the dialogue takes it as an editing key)";
    // Only remembered, since a control character further on, an overflow or a type mismatch is
    // reported in its place.
    comma = comma || byte == ',';
  }
  switch (refusal) {
    case Refusal::overflow:
      return std::string(message::kOverflow) + ": too large for a single-precision number";
    case Refusal::typeMismatch:
      return std::string(message::kTypeMismatch) +
             ": a % or & suffix needs a whole number of its range";
    // The dialogue has no row of its own for this one, so the tests below find the words.
    case Refusal::unreadable: break;
  }
  if (comma) return "a comma is no decimal point";
  if (scanned.tooWide) return "a hexadecimal or octal number needs more than 32 bits";
  if (!scanned.anyDigit) return "no number";
  // What stands after the longest start of the answer that reads.
  const std::string_view rest = trimBlanks(left);
  const auto first = rest.empty() ? '\0' : rest.front();
  if (first == '.') return "a second decimal point";
  // A remainder of "mm" gives `"mm" after the number (no unit may follow it)`, while one of "+3"
  // gets no such hint.
  const bool letter = (first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z');
  std::string reason = "\"";
  reason.append(rest).append("\" after the number");
  if (letter) reason += " (no unit may follow it)";
  return reason;
}

// A row's design steps: its answers given, nothing shown, the figures kept.
class RowFront {
 public:
  // Keeps references only, so the answers and the outcome must outlive the front.
  RowFront(const RowAnswers& answers, RowOutcome& outcome) : answers_(answers), outcome_(outcome) {}

  std::optional<float> answer(Question question) {
    // Binding to a const reference keeps the returned pair alive to the end of the function;
    // `answer` refers to the string in answers_, not to a copy.
    const auto& [name, answer] = given(question);
    AnswerReading reading = readAnswer(answer);
    if (reading.refusal.empty()) return reading.value;
    // Builds a detail such as `wire "0,5": a comma is no decimal point`.
    outcome_.detail.append(name).append(" \"").append(answer).append("\": ");
    outcome_.detail.append(reading.refusal);
    return std::nullopt;
  }
  // The steps announce their progress through these hooks; a row shows nothing, so they are empty.
  void searchStarting() {}
  void layerCountTried() {}
  void turnLimitReached() {}
  void reportStarting() {}
  void reportRowStarting(const ReportLineText&) {}
  void reportRowFigure(const ReportLineText& row, float figure) {
    outcome_.figures[figureIndexOf(row.item)] = figure;
  }

 private:
  std::pair<std::string_view, const std::string&> given(Question question) const {
    switch (question) {
      case Question::inductance: return {"inductance", answers_.inductanceMh};
      case Question::wireDiameter: return {"wire", answers_.wireDiameterMm};
      // Leaves the switch for the return below, which gives the function a value on every path
      // without a default label.
      case Question::formDiameter: break;
    }
    return {"form", answers_.formDiameterMm};
  }

  const RowAnswers& answers_;
  RowOutcome& outcome_;
};

}  // namespace

std::string_view statusName(RowStatus status) {
  switch (status) {
    case RowStatus::designed: return "designed";
    case RowStatus::turnLimit: return "turn-limit";
    case RowStatus::refused: return "refused";
    case RowStatus::failed: return "failed";
    case RowStatus::badRow: break;
  }
  return "bad-row";
}

std::string_view figureName(Figure figure) {
  // No range check: the figure must be one of the ten enumerators.
  return kFigureNames[static_cast<std::size_t>(figure)];
}
ReportItem reportItemOf(Figure figure) { return kFigureItems[static_cast<std::size_t>(figure)]; }

AnswerReading readAnswer(std::string_view answer) {
  // Tested before scanning, so an overlong answer is refused for its length whatever it contains.
  if (answer.size() > kMaxAnswerLength)
    return refusedFor("longer than the " + std::to_string(kMaxAnswerLength) +
                      " characters of an answer");
  // One scan serves both the conversion and the search for a reason, so the two cannot disagree
  // about where the number ended.
  const AnswerText scanned = scanAnswer(answer);
  const ParsedAnswer parsed = convertAnswer(scanned);
  if (!parsed.refusal) return {parsed.value, {}};
  return refusedFor(refusalReason(answer, scanned, *parsed.refusal));
}

RowOutcome designRow(const RowAnswers& answers, StepGate& gate) {
  RowOutcome outcome;
  RowFront front(answers, outcome);
  // The English report holds all ten figures, each on its step.
  const DesignResult design = runDesignSteps(englishTexts().reportLines, gate, front);
  switch (design.end) {
    case DesignEnd::reported: outcome.status = RowStatus::designed; break;
    case DesignEnd::turnLimit: outcome.status = RowStatus::turnLimit; break;
    // The detail was already written by RowFront::answer() when it refused.
    case DesignEnd::refused: outcome.status = RowStatus::refused; break;
    case DesignEnd::failed:
      outcome.status = RowStatus::failed;
      // Only this ending has its detail written here, from the fault's kind, line and operation.
      outcome.detail =
          failureRow(faultMessage(design.fault.kind), design.line, design.fault.operation);
      break;
  }
  return outcome;
}

}  // namespace zepra::table

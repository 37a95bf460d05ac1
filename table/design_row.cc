#include "table/design_row.h"

#include <array>
#include <utility>

#include "calc/coil.h"
#include "calc/fault.h"
#include "console/answer_parser.h"
#include "console/edition_texts.h"
#include "console/line_editor.h"
#include "console/messages.h"
#include "console/run_end.h"

namespace zepra::table {
namespace {

constexpr std::array<std::string_view, kFigureCount> kFigureNames{
    "layers",   "turns",     "turns_per_layer", "overall_diameter_mm", "mean_diameter_mm",
    "depth_mm", "length_mm", "wire_length_m",   "inductance_mh",       "resistance_ohm"};

constexpr std::array<ReportItem, kFigureCount> kFigureItems{
    ReportItem::LayerCount,      ReportItem::TurnCount,    ReportItem::TurnsPerLayer,
    ReportItem::OverallDiameter, ReportItem::MeanDiameter, ReportItem::WindingDepth,
    ReportItem::WindingLength,   ReportItem::WireLength,   ReportItem::ActualInductance,
    ReportItem::DcResistance};

std::size_t figureIndexOf(ReportItem item) {
  for (std::size_t index = 0; index < kFigureCount; ++index)
    if (kFigureItems[index] == item) return index;
  return 0;  // every item is a figure
}

bool isControl(char byte) {
  const auto code = static_cast<unsigned char>(byte);
  return code < 0x20 || code == 0x7F;
}

std::string_view trimBlanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// Why an unreadable answer is unreadable: what stands after the longest
// start of it that the grammar reads.
std::string unreadableReason(std::string_view answer) {
  if (answer.find(',') != std::string_view::npos) return "a comma is no decimal point";
  const AnswerText scanned = scanAnswer(answer);
  if (scanned.tooWide) return "a hexadecimal or octal number needs more than 32 bits";
  if (!scanned.anyDigit) return "no number";
  std::size_t readable = answer.size();
  while (readable > 0 && parseAnswer(answer.substr(0, readable)).refusal) --readable;
  const std::string_view rest = trimBlanks(answer.substr(readable));
  const auto first = rest.empty() ? '\0' : rest.front();
  if (first == '.') return "a second decimal point";
  const bool letter = (first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z');
  std::string reason = "\"";
  reason.append(rest).append("\" after the number");
  if (letter) reason += " (no unit may follow it)";
  return reason;
}

struct Refused {
  std::string detail;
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
  return kFigureNames[static_cast<std::size_t>(figure)];
}
ReportItem reportItemOf(Figure figure) { return kFigureItems[static_cast<std::size_t>(figure)]; }

std::string refusalReason(std::string_view answer) {
  if (answer.size() > kMaxAnswerLength)
    return "longer than the " + std::to_string(kMaxAnswerLength) + " characters of an answer";
  for (const char byte : answer)
    if (isControl(byte)) return "a control character (the dialogue takes it as an editing key)";
  const ParsedAnswer parsed = parseAnswer(answer);
  if (!parsed.refusal) return {};
  switch (*parsed.refusal) {
    case Refusal::overflow:
      return std::string(message::kOverflow) + ": too large for a single-precision number";
    case Refusal::typeMismatch:
      return std::string(message::kTypeMismatch) +
             ": a % or & suffix needs a whole number of its range";
    case Refusal::unreadable: break;
  }
  return unreadableReason(answer);
}

RowOutcome designRow(const RowAnswers& answers, StepGate& gate) {
  RowOutcome outcome;
  const auto read = [](std::string_view name, const std::string& answer) {
    const std::string reason = refusalReason(answer);
    if (!reason.empty()) {
      std::string detail(name);
      detail.append(" \"").append(answer).append("\": ").append(reason);
      throw Refused{std::move(detail)};
    }
    return parseAnswer(answer).value;
  };
  try {
    CoilInputs inputs{};
    const float inductanceMh = read("inductance", answers.inductanceMh);
    gate.enter(line::kConvertInductance);
    inputs.targetInductanceUh = convertInductance(inductanceMh);
    const float wireMm = read("wire", answers.wireDiameterMm);
    gate.enter(line::kConvertWireDiameter);
    inputs.wireDiameterIn = convertDiameter(wireMm);
    const float formMm = read("form", answers.formDiameterMm);
    gate.enter(line::kConvertFormDiameter);
    inputs.formDiameterIn = convertDiameter(formMm);

    gate.enter(line::kProgressWord);
    SearchState search{};
    searchLayers(inputs, search, gate, [] {});
    gate.enter(line::kTurnCountTest);
    if (search.turnCount > kTurnLimit) {
      outcome.status = RowStatus::turnLimit;
      return outcome;
    }
    const CoilReport report = finishDesign(inputs, search, gate);
    gate.enter(line::kReportSpacing);
    // The English report holds all ten figures, each on its step.
    for (const ReportLineText& row : englishTexts().reportLines) {
      gate.enter(row.line);
      outcome.figures[figureIndexOf(row.item)] = reportFigure(report, row.item);
    }
    outcome.status = RowStatus::designed;
  } catch (Refused& refused) {
    outcome.status = RowStatus::refused;
    outcome.detail = std::move(refused.detail);
  } catch (const ArithmeticFault& fault) {
    outcome.status = RowStatus::failed;
    outcome.detail = failureRow(faultMessage(fault.kind), gate.line(), fault.operation);
  }
  return outcome;
}

}  // namespace zepra::table

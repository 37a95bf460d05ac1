/*
 * Carries a table from opened inputs to finished text. openRun turns the option lists and input
 * texts into a TableRun or an error; next then takes one row at a time through row, design, record
 * and appendText, and finish gives what --best held back. rowsDone_ is the shared cursor: next
 * reads the row at that index and record moves it on, so outcomes have to be recorded in row
 * order. With --best the text of single rows is withheld, and keepBest holds one row for each
 * target instead.
 */
#include "table/table_run.h"

#include <cstring>
#include <utility>

#include "console/answer_parser.h"

namespace zepra::table {

TableRun::TableRun(const TableOptions& options, const OutputStyle& style,
                   std::vector<InputTable> files, ValueList inductances, ValueList wires,
                   ValueList forms)
    : style_(style),
      header_(options.header),
      best_(options.best),
      files_(std::move(files)),
      inductances_(std::move(inductances)),
      wires_(std::move(wires)),
      forms_(std::move(forms)) {
  for (const InputTable& file : files_) fileRowCount_ += file.rowCount();
  // Without inductances sweepRows_ stays 0 and the run has just its file rows. With 2 file rows
  // and a 3 x 1 x 2 sweep there are 8 rows, the sweep's first at index 2.
  if (!inductances_.values.empty())
    sweepRows_ =
        sweepRowCount(inductances_.values.size(), wires_.values.size(), forms_.values.size());
}

InputRow TableRun::row(std::size_t index) const {
  for (const InputTable& file : files_) {
    if (index < file.rowCount()) return file.row(index);
    // With tables of 3 and 4 rows, index 5 becomes 2 in the second; what is left after the last
    // table counts from the sweep's first row. The index is expected below rowCount().
    index -= file.rowCount();
  }
  return {sweepRow(inductances_, wires_, forms_, index), {}};
}

RowOutcome TableRun::design(const InputRow& row, StepGate& gate) {
  if (row.error.empty()) return designRow(row.answers, gate);
  RowOutcome outcome;
  outcome.status = RowStatus::badRow;
  outcome.detail = row.error;
  return outcome;
}

std::string TableRun::header() const {
  if (!header_ || best_) return {};
  return headerText(style_);
}

void TableRun::appendText(std::string& text, const InputRow& row,
                          const RowOutcome& outcome) const {
  if (!best_) appendRowText(text, style_, row.answers, outcome);
}

void TableRun::record(const InputRow& row, const RowOutcome& outcome) {
  ++rowsDone_;
  if (outcome.status == RowStatus::badRow) {
    ++badRows_;
    diagnostics_.push_back(outcome.detail);
  }
  if (best_) keepBest(row, outcome);
}

std::string TableRun::next(std::size_t maxRows, StepGate& gate) {
  std::string text;
  for (std::size_t count = 0; count < maxRows && !done(); ++count) {
    const InputRow input = row(rowsDone_);
    const RowOutcome outcome = design(input, gate);
    record(input, outcome);
    appendText(text, input, outcome);
  }
  return text;
}

// Rows are grouped by the single their target reads as (so "2.2" and
// "2.20" are one target), or by its text when the grammar refuses it. Only
// designed rows compete; of two equal figures the earlier row stays. A
// target without a designed row keeps its first row, to show why.
void TableRun::keepBest(const InputRow& row, const RowOutcome& outcome) {
  if (outcome.status == RowStatus::badRow) return;
  std::string key;
  const ParsedAnswer target = parseAnswer(row.answers.inductanceMh);
  if (target.refusal) {
    key = "text " + row.answers.inductanceMh;
  } else {
    std::uint32_t bits = 0;
    // The key holds the bits of the value, so targets match exactly, without a tolerance. The
    // "text " and "value " prefixes keep a refused text apart from a number's key.
    std::memcpy(&bits, &target.value, sizeof bits);
    key = "value " + std::to_string(bits);
  }
  // bestRows_.size() is read before the push_back below, so it is the place the new row will fill.
  // For a known key try_emplace leaves the stored place alone.
  const auto [place, added] = bestIndex_.try_emplace(key, bestRows_.size());
  if (added) {
    bestRows_.push_back({row, outcome});
    return;
  }
  Best& best = bestRows_[place->second];
  if (outcome.status != RowStatus::designed) return;
  const auto column = static_cast<std::size_t>(*best_);
  // The first designed row replaces an undesigned one without a look at the latter's figures.
  if (best.outcome.status != RowStatus::designed ||
      outcome.figures[column] < best.outcome.figures[column]) {
    best = {row, outcome};
  }
}

std::string TableRun::finish() {
  if (!best_) return {};
  std::string text = header_ ? headerText(style_) : std::string();
  for (const Best& best : bestRows_) text += rowText(style_, best.row.answers, best.outcome);
  bestRows_.clear();
  bestIndex_.clear();
  return text;
}

std::vector<std::string> TableRun::takeDiagnostics() { return std::exchange(diagnostics_, {}); }

OpenedRun openRun(const TableOptions& options, const OutputStyle& style,
                  std::vector<InputText> inputs) {
  OpenedRun opened;
  std::vector<InputTable> files;
  for (InputText& input : inputs) files.emplace_back(std::move(input.text), input.name);
  ValueList lists[3];
  // The three arrays share one order, inductance, wire, form, which is also the order the
  // constructor takes.
  const std::optional<std::string>* givenLists[3] = {&options.inductances, &options.wires,
                                                     &options.forms};
  const char* names[3] = {"--inductance", "--wire", "--form"};
  for (int index = 0; index < 3; ++index) {
    if (!*givenLists[index]) continue;
    lists[index] = expandValues(**givenLists[index]);
    if (!lists[index].error.empty()) {
      opened.error = std::string(names[index]) + ": " + lists[index].error;
      return opened;
    }
  }
  // sweepRowCount stops at kMaxSweepRows + 1, so the message below gives the three factors instead
  // of a total.
  if (options.inductances && sweepRowCount(lists[0].values.size(), lists[1].values.size(),
                                           lists[2].values.size()) > kMaxSweepRows) {
    opened.error = "the sweep has " + std::to_string(lists[0].values.size()) + " x " +
                   std::to_string(lists[1].values.size()) + " x " +
                   std::to_string(lists[2].values.size()) + " rows, more than " +
                   std::to_string(kMaxSweepRows);
    return opened;
  }
  opened.run = std::make_unique<TableRun>(options, style, std::move(files), std::move(lists[0]),
                                          std::move(lists[1]), std::move(lists[2]));
  return opened;
}

}  // namespace zepra::table

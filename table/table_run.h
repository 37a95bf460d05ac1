#pragma once
// zepra-table's engine: rows in, rows out, without any system call.
//
// A run holds its rows in order: those of each input text (input_rows.h),
// then those of the sweep (sweep.h). Each row is designed by designRow,
// which needs nothing of the run, so rows may be designed on any threads;
// the run then takes the outcomes back in row order and gives the text to
// write (row_output.h). With --best it keeps, for each target inductance,
// the designed row least in the chosen column, and gives them at the end.
//
// On one thread, as the page does it (WebAssembly, in a worker):
//
//   setArithmeticMode();                    // once on the thread (calc/arithmetic_mode.h)
//   std::vector<std::string> arguments{"--inductance", "0.1,0.22", "--wire",
//                                      "E6:0.1..1", "--form", "10..30:5",
//                                      "--format", "jsonl"};
//   ParsedOptions parsed = parseOptions(arguments, false);    // parsed.error
//   OpenedRun opened = openRun(parsed.options, {.format = ...}, {{"rows.csv", text}});
//   if (!opened.error.empty()) show(opened.error);             // a usage error
//   TableRun& run = *opened.run;
//   post(run.header());
//   StepGate gate;                          // or one whose handler throws to stop
//   while (!run.done()) post(run.next(100, gate));   // rowsDone() / rowCount()
//   post(run.finish());                     // the --best rows; empty otherwise
//   for (const std::string& line : run.takeDiagnostics()) warn(line);
//
// Each next() designs at most that many rows, so the worker can post
// progress and look for a stop between calls; a single row's search may
// take up to some seconds for extreme answers. Under WebAssembly one
// thread is all it needs; natively app/table_sweep.cc spreads the rows over
// threads (each thread with the arithmetic mode set: calc/arithmetic_mode.h).

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "calc/step_gate.h"
#include "table/design_row.h"
#include "table/input_rows.h"
#include "table/options.h"
#include "table/row_output.h"
#include "table/sweep.h"

namespace zepra::table {

struct InputText {
  std::string name;  // "-" for standard input
  std::string text;
};

class TableRun {
 public:
  TableRun(const TableOptions& options, const OutputStyle& style, std::vector<InputTable> files,
           ValueList inductances, ValueList wires, ValueList forms);

  std::size_t rowCount() const { return fileRowCount_ + sweepRows_; }
  // Row `index`: its answers, or what is wrong with it. Safe on any threads.
  InputRow row(std::size_t index) const;
  // The outcome of a row: designRow, or the bad row's own. Safe on any
  // threads, each with its own gate.
  static RowOutcome design(const InputRow& row, StepGate& gate);
  // Appends the text of a row to `text`: nothing with --best, which writes
  // its rows in finish(). Safe on any threads.
  void appendText(std::string& text, const InputRow& row, const RowOutcome& outcome) const;
  // Whether record() keeps anything of a row with this outcome (its
  // message, or its place among the --best rows); when not, countRows()
  // takes it as well without it.
  bool keepsOf(const RowOutcome& outcome) const {
    return best_.has_value() || outcome.status == RowStatus::badRow;
  }

  // The header row; empty with --no-header, for JSON Lines and with --best
  // (which writes it in finish()).
  std::string header() const;
  // Takes the outcome of the next row in order (rowsDone()), whose text
  // appendText() makes. A bad row's message is kept for takeDiagnostics().
  void record(const InputRow& row, const RowOutcome& outcome);
  // Takes the next `rows` rows in order, none of which keepsOf() anything.
  void countRows(std::size_t rows) { rowsDone_ += rows; }
  // Designs and takes up to `maxRows` rows on this thread. When the gate's
  // handler throws (a break), the rows this call took are lost with it: to
  // stop on a row boundary, break between calls or take one row a call.
  std::string next(std::size_t maxRows, StepGate& gate);
  // The --best rows, after the last row was taken (with the header);
  // empty without --best.
  std::string finish();

  std::size_t rowsDone() const { return rowsDone_; }
  bool done() const { return rowsDone_ == rowCount(); }
  std::size_t badRows() const { return badRows_; }
  std::vector<std::string> takeDiagnostics();

 private:
  struct Best {
    InputRow row;
    RowOutcome outcome;
  };
  void keepBest(const InputRow& row, const RowOutcome& outcome);

  OutputStyle style_;
  bool header_;
  std::optional<Figure> best_;
  std::vector<InputTable> files_;
  std::size_t fileRowCount_ = 0;
  ValueList inductances_, wires_, forms_;
  std::size_t sweepRows_ = 0;
  std::size_t rowsDone_ = 0;
  std::size_t badRows_ = 0;
  std::vector<std::string> diagnostics_;
  // --best: the groups in the order of their first row, found by key.
  std::vector<Best> bestRows_;
  std::map<std::string, std::size_t> bestIndex_;
};

struct OpenedRun {
  std::unique_ptr<TableRun> run;
  std::string error;  // a usage error: a bad list or a sweep beyond kMaxSweepRows
};

OpenedRun openRun(const TableOptions& options, const OutputStyle& style,
                  std::vector<InputText> inputs);

}  // namespace zepra::table

#pragma once
// One row of a table: the dialogue's three answers in, the design out.
//
// A row goes through the dialogue's own design steps (console/design_steps.h)
// with its answers given instead of asked: each answer read once by the
// dialogue's answer grammar and converted at once, then the search, the
// turn-limit test, the finishing computation and every figure of the
// report, each step entered on the gate with the dialogue's line number.
// So a row's outcome is the run's:
//   - designed: the report's ten figures;
//   - turnLimit: the run's "ERROR - turns count larger than 10000";
//   - refused: the dialogue would have asked again ("Redo from start"); the
//     detail names the answer and says why;
//   - failed: the run's failure report; the detail is its row ("Division by
//     zero in line 590 of module ZEPRA    at address 124E:0090").
// As in the dialogue, an answer is read only after the one before was read
// and converted: a first answer that overflows on conversion fails the row
// whatever the later answers are.
//
// Pure logic: no state between rows, so rows may be designed on any number
// of threads at once, each with its own gate (and, on x87, the arithmetic
// mode set on that thread: calc/arithmetic_mode.h).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "calc/search.h"
#include "calc/step_gate.h"

namespace zepra::table {

enum class RowStatus : std::uint8_t { designed, turnLimit, refused, failed, badRow };

// "designed", "turn-limit", "refused", "failed", "bad-row".
std::string_view statusName(RowStatus status);

// The three answers as given, unread.
struct RowAnswers {
  std::string inductanceMh;
  std::string wireDiameterMm;
  std::string formDiameterMm;
};

inline constexpr std::size_t kFigureCount = 10;

// The figures in the table's column order.
enum class Figure : std::uint8_t {
  layers,
  turns,
  turnsPerLayer,
  overallDiameterMm,
  meanDiameterMm,
  depthMm,
  lengthMm,
  wireLengthM,
  inductanceMh,
  resistanceOhm,
};

// The column name of a figure: "layers", "turns", "turns_per_layer",
// "overall_diameter_mm", "mean_diameter_mm", "depth_mm", "length_mm",
// "wire_length_m", "inductance_mh", "resistance_ohm".
std::string_view figureName(Figure figure);
// The report's item that a figure is.
ReportItem reportItemOf(Figure figure);

struct RowOutcome {
  RowStatus status = RowStatus::badRow;
  // Indexed by Figure; each the single the report prints. Meaningful only
  // when designed.
  std::array<float, kFigureCount> figures{};
  // refused: `wire "0,5": a comma is no decimal point`; failed: the failure
  // report's row; badRow: what is wrong with the row; empty otherwise.
  std::string detail;
};

// An answer read as the dialogue reads it: its value, or why the dialogue
// refuses it. The reason starts with the dialogue's own row for the refusal
// when it has one ("Overflow", "Type mismatch") and then says what is wrong
// in words. The answer is read once, the reason found from that reading.
struct AnswerReading {
  float value = 0;      // when read
  std::string refusal;  // empty when read
};
AnswerReading readAnswer(std::string_view answer);

// Designs one row. Anything the gate's handler throws (a break) passes
// through; arithmetic faults become the outcome `failed`.
RowOutcome designRow(const RowAnswers& answers, StepGate& gate);

}  // namespace zepra::table

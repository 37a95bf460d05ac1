#pragma once
// The steps of a design, from the first question to the end of the report:
// the one order that a run of the dialogue (dialogue.cc) and each row of a
// table (table/design_row.cc) follow, each step entered on the gate with its
// line, so that a failure names the same line in both.
//
//   the inductance asked, then converted; the wire diameter asked, then
//   converted; the form diameter asked, then converted (so an answer is
//   read only after the one before was converted); the progress word; the
//   layer search (a dot per layer count tried); the turn-limit test, which
//   ends the steps past the limit; the finishing computation; the report's
//   spacing; each report row, its label before its figure is computed; the
//   end.
//
// An arithmetic fault ends the steps where it arose, with the fault and the
// line of the running step (the failure report's). Anything else a step
// throws (a break from the gate, the end of a redirected input) passes
// through.
//
// What the steps show, and where the answers come from, is the front's:
//
//   std::optional<float> answer(Question)  the answer's value; none ends the
//                                          steps (the answer was refused)
//   void searchStarting()                  before the layer search
//   void layerCountTried()                 after each layer count's mean
//                                          diameter, before its turn search
//   void turnLimitReached()                the turn count passed the limit
//   void reportStarting()                  before the first report row
//   void reportRowStarting(const ReportLineText&)      a row, before its figure
//   void reportRowFigure(const ReportLineText&, float) the row's figure
//
// The steps are a template so that a front's empty hooks cost nothing on
// the table's hot path.

#include <array>
#include <concepts>
#include <cstdint>
#include <optional>
#include <span>

#include "calc/coil.h"
#include "calc/fault.h"
#include "calc/search.h"
#include "calc/step_gate.h"
#include "console/edition_texts.h"

namespace zepra {

// The questions, in the order they are asked.
enum class Question : std::uint8_t { inductance, wireDiameter, formDiameter };

template <class Front>
concept DesignFront = requires(Front& front, Question question, const ReportLineText& row,
                               float figure) {
  { front.answer(question) } -> std::same_as<std::optional<float>>;
  front.searchStarting();
  front.layerCountTried();
  front.turnLimitReached();
  front.reportStarting();
  front.reportRowStarting(row);
  front.reportRowFigure(row, figure);
};

enum class DesignEnd : std::uint8_t { reported, turnLimit, refused, failed };

struct DesignResult {
  DesignEnd end = DesignEnd::reported;
  // failed: the fault, and the step that was running when it arose.
  ArithmeticFault fault{};
  StepLine line = 0;
};

namespace design_steps {

// A question's two steps: asking it, and converting its answer into the
// calculation's input.
struct QuestionStep {
  Question question;
  StepLine askLine;
  StepLine convertLine;
  float (*convert)(float answer);
  float CoilInputs::*input;
};

inline constexpr std::array<QuestionStep, 3> kQuestions{{
    {Question::inductance, line::kAskInductance, line::kConvertInductance, convertInductance,
     &CoilInputs::targetInductanceUh},
    {Question::wireDiameter, line::kAskWireDiameter, line::kConvertWireDiameter, convertDiameter,
     &CoilInputs::wireDiameterIn},
    {Question::formDiameter, line::kAskFormDiameter, line::kConvertFormDiameter, convertDiameter,
     &CoilInputs::formDiameterIn},
}};

}  // namespace design_steps

// Runs the steps with `front`; the report's rows are `report`, in order.
template <DesignFront Front>
DesignResult runDesignSteps(std::span<const ReportLineText> report, StepGate& gate, Front& front) {
  try {
    CoilInputs inputs{};
    for (const design_steps::QuestionStep& step : design_steps::kQuestions) {
      gate.enter(step.askLine);
      const std::optional<float> answer = front.answer(step.question);
      if (!answer) return {.end = DesignEnd::refused};
      gate.enter(step.convertLine);
      inputs.*step.input = step.convert(*answer);
    }

    gate.enter(line::kProgressWord);
    front.searchStarting();
    SearchState search{};
    searchLayers(inputs, search, gate, [&front] { front.layerCountTried(); });

    gate.enter(line::kTurnCountTest);
    if (search.turnCount > kTurnLimit) {
      front.turnLimitReached();
      return {.end = DesignEnd::turnLimit};
    }

    const CoilReport design = finishDesign(inputs, search, gate);

    gate.enter(line::kReportSpacing);
    front.reportStarting();
    for (const ReportLineText& row : report) {
      gate.enter(row.line);
      front.reportRowStarting(row);
      front.reportRowFigure(row, reportFigure(design, row.item));
    }
    gate.enter(line::kEnd);
    return {.end = DesignEnd::reported};
  } catch (const ArithmeticFault& fault) {
    return {.end = DesignEnd::failed, .fault = fault, .line = gate.line()};
  }
}

}  // namespace zepra

#include "console/dialogue.h"

#include <optional>
#include <string_view>

#include "console/answer_reader.h"
#include "console/ask_number.h"
#include "console/console_writer.h"
#include "console/design_steps.h"
#include "console/run_end.h"

namespace zepra {
namespace {

// The design's steps on the screen: the questions asked, the progress
// shown, the turn-limit message or the report printed.
class ScreenFront {
 public:
  ScreenFront(const EditionTexts& texts, Console& console)
      : texts_(texts), console_(console), writer_(console.writer) {}

  std::optional<float> answer(Question question) {
    return askNumber(writer_, console_.answers, prompt(question), console_.redirection);
  }
  void searchStarting() {
    writer_.lineEnd();
    writer_.printText(texts_.progressWord);
  }
  void layerCountTried() { writer_.printText(texts_.progressDot); }
  void turnLimitReached() { writer_.printTextLine(texts_.turnLimitMessage); }
  void reportStarting() {
    writer_.lineEnd();
    writer_.lineEnd();
  }
  void reportRowStarting(const ReportLineText& row) { writer_.printText(row.label); }
  void reportRowFigure(const ReportLineText& row, float figure) {
    if (row.unit) {
      writer_.printNumber(figure);
      writer_.printTextLine(*row.unit);
    } else {
      writer_.printNumberLine(figure);
    }
  }

 private:
  std::string_view prompt(Question question) const {
    switch (question) {
      case Question::inductance: return texts_.inductancePrompt;
      case Question::wireDiameter: return texts_.wireDiameterPrompt;
      case Question::formDiameter: break;
    }
    return texts_.formDiameterPrompt;
  }

  const EditionTexts& texts_;
  Console& console_;
  ConsoleWriter& writer_;
};

// The screen clear and the banner, then the design's steps; a failure is
// the design's arithmetic fault.
DesignResult runSteps(const EditionTexts& texts, Console& console) {
  ConsoleWriter& writer = console.writer;
  StepGate& gate = console.gate;

  gate.enter(line::kClear);
  writer.clearScreen();  // the model's constants are compile-time singles
  gate.enter(line::kConductivity);

  for (const BannerLineText& banner : texts.bannerLines) {
    gate.enter(banner.line);
    writer.printTextLine(banner.text);
  }

  ScreenFront front(texts, console);
  return runDesignSteps(texts.reportLines, gate, front);
}

}  // namespace

int runDialogue(const EditionTexts& texts, Console& console) {
  const ReportTarget target{console.writer};
  EndCondition condition;
  const auto fail = [&](std::string_view message, FailurePlace place, StepLine line) {
    condition = reportFailure(target, message, line, place);
  };
  try {
    const DesignResult design = runSteps(texts, console);
    if (design.end == DesignEnd::failed)
      fail(faultMessage(design.fault.kind), design.fault.operation, design.line);
  } catch (const RunStopped& stopped) {
    condition = stopped.condition;
  } catch (const InputPastEnd&) {
    fail(message::kInputPastEnd, ConsolePlace::AnswerInput, console.gate.line());
  } catch (const DeviceFailure& device) {
    fail(device.message, device.place, console.gate.line());
  }
  // A key request sends it before it waits; otherwise the display's
  // restore at the end does.
  console.writer.flushFrame();
  endProgram(target, console.keyboard, condition, console.redirection);
  return 0;
}

}  // namespace zepra

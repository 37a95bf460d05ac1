#include "console/dialogue.h"

#include "calc/coil.h"
#include "calc/search.h"
#include "console/answer_reader.h"
#include "console/ask_number.h"
#include "console/console_writer.h"
#include "console/run_end.h"

namespace zepra {
namespace {

// Line numbers of the dialogue's own steps.
namespace step {
constexpr StepLine kClear = 110;
constexpr StepLine kConductivity = 120;
constexpr StepLine kAskInductance = 210;
constexpr StepLine kConvertInductance = 215;
constexpr StepLine kAskWireDiameter = 220;
constexpr StepLine kConvertWireDiameter = 225;
constexpr StepLine kAskFormDiameter = 230;
constexpr StepLine kConvertFormDiameter = 235;
constexpr StepLine kProgressWord = 250;
constexpr StepLine kTurnLimitTest = 540;
constexpr StepLine kReportSpacing = 810;
constexpr StepLine kEnd = 999;
}  // namespace step

void runSteps(const EditionTexts& texts, Console& console) {
  ConsoleWriter& writer = console.writer;
  StepGate& gate = console.gate;

  gate.enter(step::kClear);
  writer.clearScreen();  // the model's constants are compile-time singles
  gate.enter(step::kConductivity);

  for (const BannerLineText& banner : texts.bannerLines) {
    gate.enter(banner.line);
    writer.printTextLine(banner.text);
  }

  const auto ask = [&](std::string_view prompt) {
    return askNumber(writer, console.answers, prompt, console.redirection);
  };
  CoilInputs inputs{};
  gate.enter(step::kAskInductance);
  const float inductanceMh = ask(texts.inductancePrompt);
  gate.enter(step::kConvertInductance);
  inputs.targetInductanceUh = convertInductance(inductanceMh);
  gate.enter(step::kAskWireDiameter);
  const float wireMm = ask(texts.wireDiameterPrompt);
  gate.enter(step::kConvertWireDiameter);
  inputs.wireDiameterIn = convertDiameter(wireMm);
  gate.enter(step::kAskFormDiameter);
  const float formMm = ask(texts.formDiameterPrompt);
  gate.enter(step::kConvertFormDiameter);
  inputs.formDiameterIn = convertDiameter(formMm);

  gate.enter(step::kProgressWord);
  writer.lineEnd();
  writer.printText(texts.progressWord);

  SearchState search{};
  searchLayers(inputs, search, gate, [&] { writer.printText(texts.progressDot); });

  gate.enter(step::kTurnLimitTest);
  if (search.turnCount > 9999.0F) {
    writer.printTextLine(texts.turnLimitMessage);
    return;
  }

  const CoilReport report = finishDesign(inputs, search, gate);

  gate.enter(step::kReportSpacing);
  writer.lineEnd();
  writer.lineEnd();

  for (const ReportLineText& row : texts.reportLines) {
    gate.enter(row.line);
    writer.printText(row.label);
    const float figure = reportFigure(report, row.item);
    if (row.unit) {
      writer.printNumber(figure);
      writer.printTextLine(*row.unit);
    } else {
      writer.printNumberLine(figure);
    }
  }
  gate.enter(step::kEnd);
}

}  // namespace

int runDialogue(const EditionTexts& texts, Console& console) {
  const ReportTarget target{console.writer, console.redirection.outputRedirected};
  EndCondition condition;
  const auto fail = [&](std::string_view message, FailurePlace place) {
    condition = reportFailure(target, message, console.gate.line(), place);
  };
  try {
    runSteps(texts, console);
  } catch (const RunStopped& stopped) {
    condition = stopped.condition;
  } catch (const ArithmeticFault& fault) {
    fail(faultMessage(fault.kind), fault.operation);
  } catch (const InputPastEnd&) {
    fail(message::kInputPastEnd, ConsolePlace::AnswerInput);
  } catch (const DeviceFailure& device) {
    fail(device.message, device.place);
  }
  // A key request sends it before it waits; otherwise the display's
  // restore at the end does.
  console.writer.flushFrame();
  endProgram(target, console.keyboard, condition, console.redirection);
  return 0;
}

}  // namespace zepra

#include "console/dialogue.h"

#include "calc/coil.h"
#include "calc/search.h"
#include "console/answer_reader.h"
#include "console/ask_number.h"
#include "console/console_writer.h"
#include "console/run_end.h"

namespace zepra {
namespace {

void runSteps(const EditionTexts& texts, Console& console) {
  ConsoleWriter& writer = console.writer;
  StepGate& gate = console.gate;

  gate.enter(line::kClear);
  writer.clearScreen();  // the model's constants are compile-time singles
  gate.enter(line::kConductivity);

  for (const BannerLineText& banner : texts.bannerLines) {
    gate.enter(banner.line);
    writer.printTextLine(banner.text);
  }

  const auto ask = [&](std::string_view prompt) {
    return askNumber(writer, console.answers, prompt, console.redirection);
  };
  CoilInputs inputs{};
  gate.enter(line::kAskInductance);
  const float inductanceMh = ask(texts.inductancePrompt);
  gate.enter(line::kConvertInductance);
  inputs.targetInductanceUh = convertInductance(inductanceMh);
  gate.enter(line::kAskWireDiameter);
  const float wireMm = ask(texts.wireDiameterPrompt);
  gate.enter(line::kConvertWireDiameter);
  inputs.wireDiameterIn = convertDiameter(wireMm);
  gate.enter(line::kAskFormDiameter);
  const float formMm = ask(texts.formDiameterPrompt);
  gate.enter(line::kConvertFormDiameter);
  inputs.formDiameterIn = convertDiameter(formMm);

  gate.enter(line::kProgressWord);
  writer.lineEnd();
  writer.printText(texts.progressWord);

  SearchState search{};
  searchLayers(inputs, search, gate, [&] { writer.printText(texts.progressDot); });

  gate.enter(line::kTurnCountTest);
  if (search.turnCount > kTurnLimit) {
    writer.printTextLine(texts.turnLimitMessage);
    return;
  }

  const CoilReport report = finishDesign(inputs, search, gate);

  gate.enter(line::kReportSpacing);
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
  gate.enter(line::kEnd);
}

}  // namespace

int runDialogue(const EditionTexts& texts, Console& console) {
  const ReportTarget target{console.writer};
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

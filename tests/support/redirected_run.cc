#include "tests/support/redirected_run.h"

#include <csignal>
#include <utility>

#include "console/byte_keys.h"
#include "console/console_writer.h"
#include "console/dialogue.h"
#include "console/display.h"
#include "console/keyboard.h"
#include "console/keyboard_watch.h"
#include "console/line_editor.h"
#include "console/run_end.h"
#include "tests/support/memory_streams.h"

namespace zepra::testing {

RedirectedRun runRedirected(const EditionTexts& texts, std::string input) {
  NoDisplay display;
  StringSink out;
  StringSink printer;
  StringSource in(std::move(input));
  ConsoleWriter writer(OutputMode::stream, display, out, printer);
  volatile std::sig_atomic_t flag = 0;
  KeyboardWatch watch(flag, writer, ReportTarget{writer, true});
  ByteKeySource keys(in, watch);
  constexpr Redirection kBothRedirected{.inputRedirected = true, .outputRedirected = true};
  LineEditor answers(writer, keys, watch, kBothRedirected);
  NoKeyboard keyboard;
  StepGate gate = watch.gate();
  Console console{writer, answers, keyboard, gate, kBothRedirected};
  const int code = runDialogue(texts, console);
  return {code, out.bytes()};
}

}  // namespace zepra::testing

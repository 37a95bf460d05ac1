/*
 * Builds the console objects by hand around in-memory streams and makes one runDialogue call on
 * them. Each object is constructed from ones declared above it, so the declarations have to stay
 * in this order.
 */
#include "tests/support/memory_dialogue.h"

#include <csignal>

#include "console/byte_keys.h"
#include "console/console_writer.h"
#include "console/dialogue.h"
#include "console/keyboard.h"
#include "console/keyboard_watch.h"
#include "console/line_editor.h"
#include "console/run_end.h"
#include "tests/support/memory_streams.h"

namespace zepra::testing {

DialogueOutput runDialogueInMemory(const EditionTexts& texts, const std::string& input) {
  NoDisplay display;
  StringSink out;
  // What is written here is discarded on return; only the bytes of `out` reach the caller.
  StringSink printer;
  StringSource in(input);
  ConsoleWriter writer(OutputMode::stream, display, out, printer);
  // Nothing here ever sets the flag, so it stays 0 throughout the run.
  volatile std::sig_atomic_t flag = 0;
  KeyboardWatch watch(flag, writer.state(), ReportTarget{writer, true});
  ByteKeySource keys(in, watch);
  LineEditor answers(writer, keys, watch, false);
  NoKeyboard keyboard;
  StepGate gate = watch.gate();
  Console console{writer, answers, keyboard, gate, true, true};
  const int exitCode = runDialogue(texts, console);
  return {exitCode, out.bytes()};
}

}  // namespace zepra::testing

/*
 * Builds the objects of one run on the stack, wires them together by reference and passes them as
 * one Console to runDialogue(), whose result is returned. Whether each standard stream is a
 * terminal is asked once, before anything is opened. The order of declaration matters: the writer
 * and the answers refer to objects declared above them, so those are destroyed later.
 */
#include "console/program.h"

#include <unistd.h>

#include <memory>

#include "calc/arithmetic_mode.h"
#include "console/code_page.h"
#include "console/console_writer.h"
#include "console/dialogue.h"
#include "console/display.h"
#include "console/fd_stream.h"
#include "console/keyboard.h"
#include "console/redirected_answers.h"
#include "console/terminal.h"

namespace zepra {

int runProgram(const EditionTexts& texts) {
  setArithmeticMode();

  const bool inputRedirected = ::isatty(STDIN_FILENO) == 0;
  const bool outputRedirected = ::isatty(STDOUT_FILENO) == 0;

  const CodePage page = texts.edition == Edition::Russian ? CodePage::cp866 : CodePage::cp437;
  std::unique_ptr<Terminal> terminal = openTerminal(page);
  NoDisplay noDisplay;
  // The cast gives both branches one type, Display; with no terminal the writer gets noDisplay.
  Display& display = terminal ? static_cast<Display&>(*terminal) : noDisplay;

  FdSink out(STDOUT_FILENO);
  FdSource in(STDIN_FILENO);
  NullSink printer;
  ConsoleWriter writer(outputRedirected ? OutputMode::stream : OutputMode::screen, display, out,
                       printer);
  RedirectedAnswers answers(in, writer);
  NoKeyboard keyboard;
  StepGate gate;
  Console console{writer, answers, keyboard, gate, inputRedirected, outputRedirected};
  const int code = runDialogue(texts, console);
  out.flush();
  if (terminal) {
    writer.placeCursorForNextOutput();
    terminal->restore();
  }
  return code;
}

}  // namespace zepra

#include "app/program.h"

#include <new>
#include <string_view>

#include "calc/arithmetic_mode.h"
#include "console/byte_keys.h"
#include "console/byte_stream.h"
#include "console/code_page.h"
#include "console/console_writer.h"
#include "console/dialogue.h"
#include "console/display.h"
#include "console/keyboard.h"
#include "console/keyboard_watch.h"
#include "console/line_editor.h"
#include "console/redirection.h"
#include "console/run_end.h"
#include "os/posix/descriptor.h"
#include "os/posix/fd_stream.h"
#include "os/web/page.h"

namespace zepra {

namespace {

constexpr int kStandardInput = 0;
constexpr int kStandardOutput = 1;

// The command-line module under node: both standard streams redirected,
// whatever they are (Emscripten shows every descriptor as a terminal). No
// signal reaches the module, so the watch never records an event.
int runOnStreams(const EditionTexts& texts) {
  volatile std::sig_atomic_t noEvents = 0;
  NoDisplay display;
  FdSink out(kStandardOutput, false);
  NullSink printer;
  ConsoleWriter writer(OutputMode::stream, display, out, printer);
  KeyboardWatch watch(noEvents, writer, ReportTarget{writer, true});
  StepGate gate = watch.gate();
  FdSource input(kStandardInput, &out);
  ByteKeySource keys(input, watch);
  constexpr Redirection kBothRedirected{.inputRedirected = true, .outputRedirected = true};
  LineEditor editor(writer, keys, watch, kBothRedirected);
  NoKeyboard keyboard;
  Console console{writer, editor, keyboard, gate, kBothRedirected};
  const int code = runDialogue(texts, console);
  out.sendHeld();
  return code;
}

// The page: its screen, keyboard and printer panel. Nothing goes to a
// stream.
int runOnPage(const EditionTexts& texts) {
  const CodePage page = texts.edition == Edition::Russian ? CodePage::cp866 : CodePage::cp437;
  volatile std::sig_atomic_t flag = 0;
  PageDisplay display(page);
  NullSink out;
  PagePrinter printer;
  ConsoleWriter writer(OutputMode::screen, display, out, printer);
  KeyboardWatch watch(flag, writer, ReportTarget{writer, false});
  StepGate gate = watch.gate();
  PageKeys keys(page, watch, flag);
  LineEditor editor(writer, keys, watch, Redirection{});
  PageAnswers answers(editor);
  Console console{writer, answers, keys, gate, Redirection{}};
  const int code = runDialogue(texts, console);
  writer.placeCursorForNextOutput();
  display.flush();
  pageRunEnded(code);
  return code;
}

}  // namespace

// As on the terminal: "Out of memory" as a start-up failure when the heap
// cannot hold the program's data.
int runProgram(const EditionTexts& texts) {
  setArithmeticMode();
  try {
    return onPage() ? runOnPage(texts) : runOnStreams(texts);
  } catch (const std::bad_alloc&) {
    writeAll(kStandardOutput, kOutOfMemoryReport);
    return 0;
  }
}

}  // namespace zepra

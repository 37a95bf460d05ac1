// The process around one run in WebAssembly: on the page, its screen,
// keyboard and printer panel; under node, the standard streams.
#include "app/program.h"

#include <csignal>
#include <new>

#include "app/run_wiring.h"
#include "calc/arithmetic_mode.h"
#include "console/byte_stream.h"
#include "console/display.h"
#include "console/redirection.h"
#include "console/run_end.h"
#include "os/web/node_streams.h"
#include "os/web/page.h"

namespace zepra {

namespace {

// The command-line module under node: both standard streams redirected,
// whatever they are (Emscripten shows every descriptor as a terminal). No
// signal reaches the module, so the watch never records an event.
int runOnStreams(const EditionTexts& texts) {
  volatile std::sig_atomic_t noEvents = 0;
  NoDisplay display;
  NodeSink out;
  NullSink printer;
  RunWiring run(
      {{.inputRedirected = true, .outputRedirected = true}, display, out, printer, noEvents});
  NodeSource input(out);
  run.readBytes(input, nullptr, texts.codePage);
  const int code = run.run(texts);
  out.sendHeld();
  return code;
}

// The page: its screen, keyboard and printer panel. Nothing goes to a
// stream.
int runOnPage(const EditionTexts& texts) {
  const CodePage page = texts.codePage;
  volatile std::sig_atomic_t flag = 0;
  pageTellTexts(texts);
  PageDisplay display(page, flag);
  NullSink out;
  PagePrinter printer;
  RunWiring run({Redirection{}, display, out, printer, flag});
  PageKeys keys(page, run.watch(), flag);
  run.readKeys(keys);
  PageAnswers answers(run.editor());
  run.readAnswersThrough(answers);
  const int code = run.run(texts);
  run.writer().placeCursorForNextOutput();
  display.flush();
  pageRunEnded(code);
  return code;
}

}  // namespace

// As on the terminal: "Out of memory" as a start-up failure when the heap
// cannot hold the program's data; on the page, the page says it and ends
// the run.
int runProgram(const EditionTexts& texts) {
  setArithmeticMode();
  const bool page = onPage();
  try {
    return page ? runOnPage(texts) : runOnStreams(texts);
  } catch (const std::bad_alloc&) {
    if (page)
      pageOutOfMemory();
    else
      writeStandardOutput(kOutOfMemoryReport);
    return 0;
  }
}

}  // namespace zepra

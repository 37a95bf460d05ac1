#include "app/program.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <memory>
#include <new>

#include "calc/arithmetic_mode.h"
#include "console/code_page.h"
#include "console/console_writer.h"
#include "console/dialogue.h"
#include "console/display.h"
#include "console/run_end.h"
#include "os/posix/descriptor.h"
#include "os/posix/fd_stream.h"
#include "os/posix/printer.h"
#include "os/posix/terminal.h"
#include "app/process_keys.h"

namespace zepra {

namespace {

int runOnce(const EditionTexts& texts) {
  const bool inputRedirected = ::isatty(STDIN_FILENO) == 0;
  const bool outputRedirected = ::isatty(STDOUT_FILENO) == 0;

  const CodePage page = texts.edition == Edition::Russian ? CodePage::cp866 : CodePage::cp437;
  std::unique_ptr<Terminal> terminal = openTerminal(page);
  NoDisplay noDisplay;
  Display& display = terminal ? static_cast<Display&>(*terminal) : noDisplay;

  FdSink out(STDOUT_FILENO);
  PrinterDevice printer;
  ConsoleWriter writer(outputRedirected ? OutputMode::stream : OutputMode::screen, display, out,
                       printer);
  ProcessKeys keys(writer, terminal.get(), page, inputRedirected, outputRedirected);
  Console console{writer, keys.answers(), keys.keyboard(), keys.gate(), inputRedirected,
                  outputRedirected};
  const int code = runDialogue(texts, console);
  out.flush();
  if (terminal) {
    writer.placeCursorForNextOutput();
    terminal->restore();
  }
  return code;
}

// The start-up report, built at compile time so that writing it allocates
// nothing: a line end, the message, a line end.
constexpr auto kOutOfMemoryReport = [] {
  constexpr std::string_view text = message::kOutOfMemory;
  std::array<char, text.size() + 4> report{'\r', '\n'};
  std::copy(text.begin(), text.end(), report.begin() + 2);
  report[text.size() + 2] = '\r';
  report[text.size() + 3] = '\n';
  return report;
}();

}  // namespace

// The program's data is set up on the heap; when that fails, the start-up
// failure "Out of memory": a line end, the message, a line end, no key
// request, written once everything set up so far has been put back. The run
// itself allocates only a few short strings, so this is all but only a
// start-up failure. There is no operating-system version test: every Linux
// kernel the program builds for has all it uses.
int runProgram(const EditionTexts& texts) {
  setArithmeticMode();
  try {
    return runOnce(texts);
  } catch (const std::bad_alloc&) {
    writeAll(STDOUT_FILENO, std::string_view(kOutOfMemoryReport.data(), kOutOfMemoryReport.size()));
    return 0;
  }
}

}  // namespace zepra

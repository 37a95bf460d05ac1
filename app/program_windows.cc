// The process around one run on Windows: the console's screen and keys, the
// standard handles as byte streams, and the restoration of the console.
#include "app/program.h"

#include <windows.h>

#include <new>
#include <optional>
#include <string>

#include "app/run_wiring.h"
#include "calc/arithmetic_mode.h"
#include "console/display.h"
#include "console/redirection.h"
#include "console/run_end.h"
#include "os/windows/handle_stream.h"
#include "os/windows/printer.h"
#include "os/windows/win32_console.h"

namespace zepra {

namespace {

int runOnce(const EditionTexts& texts) {
  const Redirection redirection{.inputRedirected = !isConsole(standardInput()),
                                .outputRedirected = !isConsole(standardOutput()),
                                .consoleOfItsOwn = consoleIsItsOwn()};

  const CodePage page = texts.codePage;
  ConsoleDisplay console = openConsoleDisplay(page, !redirection.inputRedirected);
  // The title names the edition while the program draws on the console.
  std::optional<ConsoleTitle> title;
  if (console.screen)
    title.emplace(std::wstring(texts.programName.begin(), texts.programName.end()).c_str());
  NoDisplay noDisplay;
  Display& display = console.screen ? static_cast<Display&>(*console.screen) : noDisplay;

  HandleSink out(standardOutput());
  PrinterDevice printer;
  ConsoleBreaks breaks;
  RunWiring run({redirection, display, out, printer, breaks.flag()});
  HandleSource input(standardInput());
  // The console's keys when standard input is the console, otherwise the
  // bytes of standard input with the console's break events as the feed.
  BreakFeed breakFeed(breaks);
  std::optional<ConsoleKeys> consoleKeys;
  if (redirection.inputRedirected) {
    run.readBytes(input, &breakFeed, page);
  } else {
    run.readKeys(consoleKeys.emplace(standardInput(), breaks, run.watch(), page));
  }
  const int code = run.run(texts);
  out.sendHeld();
  if (console.screen) {
    run.writer().placeCursorForNextOutput();
    console.screen->restore();
  }
  return code;
}

}  // namespace

// As on Linux: a failure to set up the program's data is the start-up
// failure "Out of memory", written once everything set up is put back.
int runProgram(const EditionTexts& texts) {
  setArithmeticMode();
  try {
    return runOnce(texts);
  } catch (const std::bad_alloc&) {
    DWORD written = 0;
    ::WriteFile(standardOutput(), kOutOfMemoryReport.data(),
                static_cast<DWORD>(kOutOfMemoryReport.size()), &written, nullptr);
    return 0;
  }
}

}  // namespace zepra

// The process around one run on Windows: the console's screen and keys, the
// standard handles as byte streams, and the restoration of the console.
#include "app/program.h"

#include <windows.h>

#include <memory>
#include <new>
#include <optional>

#include "calc/arithmetic_mode.h"
#include "calc/step_gate.h"
#include "console/byte_keys.h"
#include "console/code_page.h"
#include "console/console_writer.h"
#include "console/dialogue.h"
#include "console/display.h"
#include "console/keyboard.h"
#include "console/keyboard_watch.h"
#include "console/line_editor.h"
#include "console/redirection.h"
#include "console/run_end.h"
#include "os/windows/handle_stream.h"
#include "os/windows/printer.h"
#include "os/windows/win32_console.h"

namespace zepra {

namespace {

// The keyboard side, as ProcessKeys is on Linux: the console's keys when
// standard input is the console, otherwise the bytes of standard input with
// the console's break events as the watch's feed.
class WindowsKeys {
 public:
  WindowsKeys(ConsoleWriter& writer, CodePage page, const Redirection& redirection)
      : watch_(breaks_.flag(), writer, ReportTarget{writer, redirection.outputRedirected}),
        gate_(watch_.gate()),
        input_(standardInput()),
        breakFeed_(breaks_),
        editor_(writer,
                *(redirection.inputRedirected
                      ? static_cast<KeySource*>(&byteKeys_.emplace(input_, watch_))
                      : &consoleKeys_.emplace(standardInput(), breaks_, watch_, page)),
                watch_, redirection) {
    if (consoleKeys_) {
      keyboard_ = &*consoleKeys_;
    } else {
      watch_.attach(breakFeed_, noKeyboard_);
    }
  }
  WindowsKeys(const WindowsKeys&) = delete;
  WindowsKeys& operator=(const WindowsKeys&) = delete;

  AnswerReader& answers() { return editor_; }
  Keyboard& keyboard() { return *keyboard_; }
  StepGate& gate() { return gate_; }

 private:
  ConsoleBreaks breaks_;
  KeyboardWatch watch_;
  StepGate gate_;
  HandleSource input_;
  BreakFeed breakFeed_;
  std::optional<ConsoleKeys> consoleKeys_;
  std::optional<ByteKeySource> byteKeys_;
  NoKeyboard noKeyboard_;
  Keyboard* keyboard_ = &noKeyboard_;
  LineEditor editor_;
};

int runOnce(const EditionTexts& texts) {
  const Redirection redirection{.inputRedirected = !isConsole(standardInput()),
                                .outputRedirected = !isConsole(standardOutput())};

  const CodePage page = texts.edition == Edition::Russian ? CodePage::cp866 : CodePage::cp437;
  ConsoleDisplay console = openConsoleDisplay(page, !redirection.inputRedirected);
  NoDisplay noDisplay;
  Display& display = console.screen ? static_cast<Display&>(*console.screen) : noDisplay;

  HandleSink out(standardOutput());
  PrinterDevice printer;
  ConsoleWriter writer(redirection.outputMode(), display, out, printer);
  WindowsKeys keys(writer, page, redirection);
  Console run{writer, keys.answers(), keys.keyboard(), keys.gate(), redirection};
  const int code = runDialogue(texts, run);
  out.flush();
  if (console.screen) {
    writer.placeCursorForNextOutput();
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

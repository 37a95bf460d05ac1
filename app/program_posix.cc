// The process around one run on Linux and other POSIX systems: the
// terminal's screen and raw keys, the signals, the standard descriptors as
// byte streams, and the restoration of everything at the end.
#include "app/program.h"

#include <unistd.h>

#include <memory>
#include <new>
#include <optional>
#include <string>

#include "app/run_wiring.h"
#include "calc/arithmetic_mode.h"
#include "console/display.h"
#include "console/redirection.h"
#include "console/run_end.h"
#include "os/posix/descriptor.h"
#include "os/posix/fd_stream.h"
#include "os/posix/printer.h"
#include "os/posix/signal_feed.h"
#include "os/posix/signals.h"
#include "os/posix/terminal.h"
#include "os/posix/terminal_keys.h"
#include "os/posix/terminal_restore.h"

namespace zepra {

namespace {

// Whether the terminal's character set `charset` shows every letter of
// code page 866's Cyrillic alphabet (bytes 80-AF and E0-EF) as itself,
// not as the "?" of a glyph it lacks.
bool showsCyrillic(std::string_view charset) {
  const GlyphEncoding glyphs = makeGlyphEncoding(CodePage::cp866, charset);
  for (int b = 0x80; b <= 0xEF; ++b) {
    if (b >= 0xB0 && b <= 0xDF) continue;
    if (glyphs[static_cast<std::size_t>(b)].view() == "?") return false;
  }
  return true;
}

// The Russian edition drawn on a terminal whose locale has no Cyrillic
// letters shows each of them as "?". After such a run, when standard error
// is a terminal too (a person reads it), two lines there say why and how
// to run it instead. Nothing for a locale that shows the letters, whose
// screen is as always, nor when the output or standard error is
// redirected.
void hintAtLocale(const EditionTexts& texts, const Redirection& redirection, bool drewOnTerminal) {
  if (texts.codePage != CodePage::cp866 || !drewOnTerminal || redirection.outputRedirected ||
      ::isatty(STDERR_FILENO) == 0) {
    return;
  }
  const std::string charset = localeCharset();
  if (showsCyrillic(charset)) return;
  const std::string name(texts.programName);
  const std::string hint = name + ": the Cyrillic letters show as ? in the character set " +
                           charset + ";\n" + name +
                           ": a UTF-8 locale shows them, such as LC_ALL=C.UTF-8 " + name + "\n";
  writeAll(STDERR_FILENO, hint);
}

int runOnce(const EditionTexts& texts) {
  const Redirection redirection{.inputRedirected = ::isatty(STDIN_FILENO) == 0,
                                .outputRedirected = ::isatty(STDOUT_FILENO) == 0};

  const CodePage page = texts.codePage;
  std::unique_ptr<Terminal> terminal = openTerminal(page, windowChangeCount());
  if (terminal && redirection.outputRedirected) terminal->keepRowsBelowAtEnd();
  NoDisplay noDisplay;
  Display& display = terminal ? static_cast<Display&>(*terminal) : noDisplay;

  // Keys from a terminal: the output is sent before every key wait. Keys
  // from a redirected input: before every read of it that may block.
  FdSink out(STDOUT_FILENO, !redirection.inputRedirected);
  PrinterDevice printer;
  SignalWatch signals;
  // Started in the background (zepra &): nothing is drawn before the job
  // is brought to the foreground.
  if (terminal) signals.waitForForeground(terminal->fd());
  RunWiring run({redirection, display, out, printer, signals.flag()});
  FdSource input(STDIN_FILENO, &out);
  SignalFeed signalFeed(signals, terminal.get());
  std::optional<TerminalKeys> terminalKeys;
  if (redirection.inputRedirected) {
    run.readBytes(input, &signalFeed, page);
  } else {
    run.readKeys(terminalKeys.emplace(STDIN_FILENO, terminal.get(), signals, run.watch(),
                                      decoderSetupFor(STDIN_FILENO, page)));
  }
  const int code = run.run(texts);
  // A break from here on would come after its handler has gone.
  holdBreaksToExit();
  out.sendHeld();
  if (terminal) {
    run.writer().placeCursorForNextOutput();
    terminal->restore();
  }
  hintAtLocale(texts, redirection, terminal != nullptr);
  return code;
}

// Memory that runs out, wherever it does (the program's data is set up on
// the heap at start-up; the run itself allocates only a few short strings):
// the output produced so far is written out and the terminal put back, then
// the failure "Out of memory": a line end, the message, a line end, no key
// request; exit code 0. The handler allocates nothing, since throwing
// std::bad_alloc needs memory too. There is no operating-system version
// test: every Linux kernel the program builds for has all it uses.
[[noreturn]] void reportOutOfMemory() {
  writeHeldOutput(0);
  restoreTerminal(RestoreCause::normal);
  writeAll(STDOUT_FILENO, kOutOfMemoryReport);
  ::_exit(0);
}

}  // namespace

// Descriptors 0 to 2 are taken first, so that none the program opens (the
// signals' self-pipe, its own terminal descriptors) becomes a standard
// stream.
int runProgram(const EditionTexts& texts) {
  occupyStandardDescriptors();
  std::set_new_handler(reportOutOfMemory);
  setArithmeticMode();
  return runOnce(texts);
}

}  // namespace zepra

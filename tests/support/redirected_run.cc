/*
 * Runs the dialogue to its end on a source holding the input and on sinks collecting the output,
 * and returns the exit code with the standard output's bytes; what reaches the printer sink is not
 * returned.
 */
#include "tests/support/redirected_run.h"

#include <csignal>
#include <utility>

#include "app/run_wiring.h"
#include "console/display.h"
#include "console/redirection.h"
#include "tests/support/memory_streams.h"

namespace zepra::testing {

// The program's own wiring, on in-memory streams and with no event source.
RedirectedRun runRedirected(const EditionTexts& texts, std::string input) {
  NoDisplay display;
  StringSink out;
  StringSink printer;
  StringSource in(std::move(input));
  volatile std::sig_atomic_t noEvents = 0;
  RunWiring run({{.inputRedirected = true, .outputRedirected = true}, display, out, printer,
                 noEvents});
  run.readBytes(in, nullptr, texts.codePage);
  const int code = run.run(texts);
  return {code, out.bytes()};
}

}  // namespace zepra::testing

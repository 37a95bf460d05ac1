/*
 * Builds a run in two stages: the constructor makes writer, watch and gate, then the choice of
 * keys makes the line editor on them. Until that choice answers_ is null, and run() dereferences
 * it, so readKeys or readBytes must come first.
 */
#include "app/run_wiring.h"

#include "console/dialogue.h"
#include "console/run_end.h"

namespace zepra {

// Members initialise in declaration order, so redirection_ and writer_ exist before the
// initialisers that use them.
RunWiring::RunWiring(const RunAdapters& adapters)
    : redirection_(adapters.redirection),
      writer_(redirection_.outputMode(), adapters.display, adapters.out, adapters.printer),
      watch_(adapters.eventFlag, writer_, ReportTarget{writer_}),
      gate_(watch_.gate()) {}

void RunWiring::useKeys(KeySource& keys, Keyboard& keyboard) {
  keyboard_ = &keyboard;
  answers_ = &editor_.emplace(writer_, keys, watch_, redirection_);
}

void RunWiring::readBytes(ByteSource& input, WatchFeed* feed, CodePage page) {
  useKeys(byteKeys_.emplace(input, watch_, page), noKeyboard_);
  if (feed != nullptr) watch_.attach(*feed, noKeyboard_);
}

int RunWiring::run(const EditionTexts& texts) {
  Console console{writer_, *answers_, *keyboard_, gate_, redirection_};
  return runDialogue(texts, console);
}

}  // namespace zepra

#pragma once
// One run as every platform wires it: the console writer on the platform's
// display and streams, the keyboard watch with its step gate, the line
// editor reading the platform's keyboard or the bytes of a redirected
// standard input, and the dialogue. A platform's entry file makes the
// adapters, hands them over, and then does what its own end needs (the
// held output sent, the display put back).

#include <csignal>
#include <optional>

#include "calc/step_gate.h"
#include "console/answer_reader.h"
#include "console/byte_keys.h"
#include "console/byte_stream.h"
#include "console/code_page.h"
#include "console/console_writer.h"
#include "console/display.h"
#include "console/edition_texts.h"
#include "console/key.h"
#include "console/keyboard.h"
#include "console/keyboard_watch.h"
#include "console/line_editor.h"
#include "console/redirection.h"

namespace zepra {

// What the platform hands to a run: its streams, its display and printer,
// and the flag its event source (signals, break events, the page) raises
// for the keyboard watch. All of them outlive the run.
struct RunAdapters {
  Redirection redirection;
  Display& display;
  ByteSink& out;
  ByteSink& printer;
  volatile std::sig_atomic_t& eventFlag;
};

class RunWiring {
 public:
  // The writer in the output mode the redirection gives, and the watch.
  explicit RunWiring(const RunAdapters& adapters);
  RunWiring(const RunWiring&) = delete;
  RunWiring& operator=(const RunWiring&) = delete;

  ConsoleWriter& writer() { return writer_; }
  // For the platform's keyboard, which attaches itself to it.
  KeyboardWatch& watch() { return watch_; }

  // The keys come from the platform's keyboard (the console's, the
  // terminal's, the page's): one object that is the key source and the
  // keyboard of the common end.
  template <class PlatformKeys>
  void readKeys(PlatformKeys& keys) {
    useKeys(keys, keys);
  }
  // The keys are the bytes of a redirected standard input, read in the
  // edition's code page `page` when it is in UTF-16 (byte_keys.h); `feed`
  // brings the watch's events (null when none can come). The common end
  // then has no keyboard to wait on.
  void readBytes(ByteSource& input, WatchFeed* feed, CodePage page);

  // The line editor on the keys chosen above.
  AnswerReader& editor() { return *editor_; }
  // The dialogue reads its answers through `answers`, which reads them from
  // editor() (the page hands each one to its script as well).
  void readAnswersThrough(AnswerReader& answers) { answers_ = &answers; }

  // Runs the dialogue once; returns its exit code.
  int run(const EditionTexts& texts);

 private:
  void useKeys(KeySource& keys, Keyboard& keyboard);

  Redirection redirection_;
  ConsoleWriter writer_;
  KeyboardWatch watch_;
  StepGate gate_;
  std::optional<ByteKeySource> byteKeys_;
  NoKeyboard noKeyboard_;
  Keyboard* keyboard_ = &noKeyboard_;
  std::optional<LineEditor> editor_;
  AnswerReader* answers_ = nullptr;
};

}  // namespace zepra

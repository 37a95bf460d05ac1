#pragma once
// The keyboard side of the process: the signal handlers, the keyboard watch
// with its step gate, the key source and the line editor reading it.

#include <optional>

#include "calc/step_gate.h"
#include "console/byte_keys.h"
#include "console/code_page.h"
#include "console/keyboard.h"
#include "console/keyboard_watch.h"
#include "console/line_editor.h"
#include "console/redirection.h"
#include "os/posix/fd_stream.h"
#include "os/posix/signals.h"
#include "os/posix/terminal_keys.h"

namespace zepra {

class ConsoleWriter;
class Terminal;

// The watch's feed when the keys do not come from a terminal (a redirected
// standard input): SIGINT is still the break, and after a stop or a resize
// the display is drawn again.
class SignalFeed final : public WatchFeed {
 public:
  SignalFeed(SignalWatch& signals, Terminal* display) : signals_(signals), display_(display) {}
  void gather(KeyboardWatch& watch) override;
  bool waitWhilePaused(KeyboardWatch&) override { return false; }  // no key can pause

 private:
  SignalWatch& signals_;
  Terminal* display_;
};

// The keyboard side of the process, built once at start-up after the writer:
// the signal handlers, the keyboard watch with its step gate, the keys (the
// terminal's in raw mode when standard input is a terminal, otherwise the
// bytes of standard input) and the line editor reading them. Everything is
// put back by the destructor (the display is the caller's to restore).
class ProcessKeys {
 public:
  // `display`: the Terminal the writer draws on, or null; `out`: the
  // standard output, sent before a redirected input's read may block.
  ProcessKeys(ConsoleWriter& writer, Terminal* display, FdSink& out, CodePage page,
              const Redirection& redirection);
  ProcessKeys(const ProcessKeys&) = delete;
  ProcessKeys& operator=(const ProcessKeys&) = delete;

  AnswerReader& answers() { return editor_; }
  Keyboard& keyboard() { return *keyboard_; }
  StepGate& gate() { return gate_; }

 private:
  SignalWatch signals_;
  KeyboardWatch watch_;
  StepGate gate_;
  FdSource input_;
  SignalFeed signalFeed_;
  std::optional<TerminalKeys> terminalKeys_;
  std::optional<ByteKeySource> byteKeys_;
  NoKeyboard noKeyboard_;
  Keyboard* keyboard_ = &noKeyboard_;
  LineEditor editor_;
};

}  // namespace zepra

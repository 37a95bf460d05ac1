/*
 * Turns signals into watch events and redraws, and wires the keyboard side together. One key
 * source is built, chosen by whether input is redirected, and the line editor reads from it either
 * way.
 */
#include "app/process_keys.h"

#include <termios.h>
#include <unistd.h>

#include "console/console_writer.h"
#include "os/posix/descriptor.h"
#include "os/posix/terminal.h"

namespace zepra {

void SignalFeed::gather(KeyboardWatch& watch) {
  for (unsigned n = signals_.takeInterrupts(); n > 0; --n) watch.record(WatchEvent::breakKey);
  // Taken into a variable first, so that || cannot skip the call when takeContinued() is true.
  const bool resized = signals_.takeResized();
  if ((signals_.takeContinued() || resized) && display_ != nullptr &&
      inForeground(display_->fd())) {
    display_->redraw();
    display_->flush();
  }
}

namespace {

KeyDecoderSetup decoderSetup(int fd, CodePage page) {
  KeyDecoderSetup setup;
  setup.codePage = page;
  termios mode{};
  // A failed call or a disabled erase character leaves the setup's default in place.
  if (::tcgetattr(fd, &mode) == 0 && mode.c_cc[VERASE] != _POSIX_VDISABLE) {
    setup.eraseChar = mode.c_cc[VERASE];
  }
  return setup;
}

}  // namespace

// editor_ must stay declared after both optionals: its initialiser emplaces the key source into
// one of them, which has to exist by then.
ProcessKeys::ProcessKeys(ConsoleWriter& writer, Terminal* display, FdSink& out, CodePage page,
                         const Redirection& redirection)
    : watch_(signals_.flag(), writer, ReportTarget{writer, redirection.outputRedirected}),
      gate_(watch_.gate()),
      input_(STDIN_FILENO, &out),
      signalFeed_(signals_, display),
      editor_(writer,
              *(redirection.inputRedirected ? static_cast<KeySource*>(&byteKeys_.emplace(input_, watch_))
                                : &terminalKeys_.emplace(STDIN_FILENO, display, signals_, watch_,
                                                         decoderSetup(STDIN_FILENO, page))),
              watch_, redirection) {
  if (terminalKeys_) {
    keyboard_ = &*terminalKeys_;
  } else {
    watch_.attach(signalFeed_, noKeyboard_);
  }
}

}  // namespace zepra

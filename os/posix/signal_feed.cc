/*
 * Turns counted signals into break events and, in the foreground, one repaint of the display.
 */
#include "os/posix/signal_feed.h"

#include "os/posix/descriptor.h"
#include "os/posix/terminal.h"

namespace zepra {

void SignalFeed::gather(KeyboardWatch& watch) {
  for (unsigned n = signals_.takeInterrupts(); n > 0; --n) watch.record(WatchEvent::breakKey);
  // Taken first, so that a continue cannot short-circuit past it and leave a second redraw behind.
  const bool resized = signals_.takeResized();
  if ((signals_.takeContinued() || resized) && display_ != nullptr &&
      inForeground(display_->fd())) {
    display_->redraw();
    display_->flush();
  }
}

}  // namespace zepra

#pragma once
// The keyboard watch's feed when the keys do not come from a terminal (a
// redirected standard input): SIGINT is still the break, and after a stop
// or a resize the display is drawn again.

#include "console/keyboard_watch.h"
#include "os/posix/signals.h"

namespace zepra {

class Terminal;

class SignalFeed final : public WatchFeed {
 public:
  // `display`: the Terminal the writer draws on, or null.
  SignalFeed(SignalWatch& signals, Terminal* display) : signals_(signals), display_(display) {}
  void gather(KeyboardWatch& watch) override;
  bool waitWhilePaused(KeyboardWatch&) override { return false; }  // no key can pause

 private:
  SignalWatch& signals_;
  Terminal* display_;
};

}  // namespace zepra

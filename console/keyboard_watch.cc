#include "console/keyboard_watch.h"

#include "console/console_writer.h"
#include "console/keyboard.h"

namespace zepra {

KeyboardWatch::KeyboardWatch(volatile std::sig_atomic_t& flag, ConsoleWriter& writer,
                             ReportTarget target)
    : flag_(flag), writer_(writer), target_(target) {}

void KeyboardWatch::attach(WatchFeed& feed, Keyboard& keyboard) {
  feed_ = &feed;
  keyboard_ = &keyboard;
}

StepGate KeyboardWatch::gate() { return StepGate(&flag_, &KeyboardWatch::onGate, this); }

void KeyboardWatch::onGate(void* context) { static_cast<KeyboardWatch*>(context)->breakCheck(); }

void KeyboardWatch::record(WatchEvent event) {
  events_.push_back(event);
  flag_ = 1;
}

void KeyboardWatch::dropEvents() {
  events_.clear();
  breakPending_ = false;
  paused_ = false;
}

void KeyboardWatch::breakCheck() {
  if (flag_ == 0) return;
  for (;;) {
    // Lowered before gathering: a signal that comes later raises it again
    // and is seen by this loop or by the next check.
    flag_ = 0;
    if (feed_ != nullptr) feed_->gather(*this);
    while (!events_.empty()) {
      const WatchEvent event = events_.front();
      events_.pop_front();
      switch (event) {
        case WatchEvent::pause: paused_ = !paused_; break;
        case WatchEvent::printerEcho: writer_.togglePrinterEcho(); break;
        case WatchEvent::breakKey:
          // During a pause the break is the key that ends it, and no more.
          if (paused_) {
            paused_ = false;
          } else {
            breakPending_ = true;
          }
          break;
      }
    }
    if (!paused_) break;
    if (feed_ == nullptr) break;  // nothing could ever resume it
    writer_.flush();              // the screen as it stands while paused
    if (feed_->waitWhilePaused(*this)) paused_ = false;
    // Whatever ended the wait may have raised the flag: gather again.
    flag_ = 1;
  }
  if (breakPending_) {
    breakPending_ = false;
    breakNow();
  }
}

void KeyboardWatch::breakNow() {
  NoKeyboard none;
  ::zepra::breakNow(target_, keyboard_ != nullptr ? *keyboard_ : none);
}

}  // namespace zepra

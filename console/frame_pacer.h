#pragma once
// The frames of a display that gathers its output: while the program prints
// without waiting, what it drew is sent once a frame has passed since the
// first update that found something unsent, so that a long run of updates
// (a search's dots) costs a send per frame instead of one per update. The
// clock is the caller's, in any unit the frame is given in; it is read only
// for an update that leaves something unsent.

namespace zepra {

class FramePacer {
 public:
  explicit constexpr FramePacer(long long frame) : frame_(frame) {}

  // An update ended with something unsent, at `now`: whether the frame is
  // over, so that it is to be sent.
  bool due(long long now) {
    if (keptSince_ < 0) keptSince_ = now;
    return now - keptSince_ >= frame_;
  }
  // Everything was sent: the next update that keeps something starts a
  // frame.
  void sent() { keptSince_ = -1; }

 private:
  long long frame_;
  long long keptSince_ = -1;  // the clock when something was first kept
};

}  // namespace zepra

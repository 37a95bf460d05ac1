#pragma once
// The keyboard watch: the three events that the user can raise at any time
// (break, pause, printer echo), recorded as they happen and acted on only
// in the break check, so that a step is never interrupted half-done.
//
// One flag tells the step gate that something waits for the check. Signal
// handlers raise it (and only that, besides their own counters); the key
// reader raises it when it has recorded an event. A check that finds the
// flag down returns at once: one load, no call, no system call.

#include <csignal>
#include <cstdint>
#include <deque>

#include "calc/step_gate.h"
#include "console/break_control.h"
#include "console/run_end.h"
#include "console/watch_keys.h"

namespace zepra {

class ConsoleWriter;
class Keyboard;
class KeyboardWatch;

// Where the watch's events come from: the signal handlers and the keyboard.
class WatchFeed {
 public:
  virtual ~WatchFeed() = default;
  // Called by the check when the flag was up: records into `watch` what
  // arrived since the last call (a break per SIGINT, the stand-in keys read
  // so far) and does what the process owes the terminal (raw mode and the
  // screen set up again after a stop).
  virtual void gather(KeyboardWatch& watch) = 0;
  // While paused: waits until the flag goes up or a key arrives. A key that
  // resumes is taken out of the stream and `true` returned.
  virtual bool waitWhilePaused(KeyboardWatch& watch) = 0;
};

class KeyboardWatch final : public BreakControl {
 public:
  // `flag`: the flag the signal handlers raise (os/posix/signals.h);
  // `writer`: whose printer echo is switched; `target`: where "*Break*" goes.
  KeyboardWatch(volatile std::sig_atomic_t& flag, ConsoleWriter& writer, ReportTarget target);

  // The feed and the keyboard whose typeahead a break discards. Both must be
  // set before the first check that finds the flag up.
  void attach(WatchFeed& feed, Keyboard& keyboard);

  // The gate for the steps: it calls breakCheck() while the flag is up.
  StepGate gate();

  // Appends an event (in order of arrival) and raises the flag.
  void record(WatchEvent event);

  // Takes the recorded events in order: pause switches the pause flag and,
  // while it is set, holds inside the check; printer echo switches
  // the writer's printer echo; break ends the pause when one holds (and
  // does no more), otherwise sets the pending break. With no event left and
  // no pause, a pending break makes the break report (breakNow).
  void breakCheck() override;
  // "*Break*" at the visible cursor after the typeahead is discarded;
  // throws RunStopped.
  [[noreturn]] void breakNow() override;

  bool paused() const { return paused_; }
  // Events recorded and not yet taken by a check.
  std::size_t eventsWaiting() const { return events_.size(); }
  // Drops what was recorded (the common end: a break then does nothing).
  void dropEvents();

 private:
  static void onGate(void* context);

  volatile std::sig_atomic_t& flag_;
  ConsoleWriter& writer_;
  ReportTarget target_;
  WatchFeed* feed_ = nullptr;
  Keyboard* keyboard_ = nullptr;
  std::deque<WatchEvent> events_;
  bool paused_ = false;
  bool breakPending_ = false;
};

}  // namespace zepra

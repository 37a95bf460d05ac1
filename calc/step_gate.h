#pragma once
// The gate at the head of every numbered step of the run and of the searches.

#include <csignal>

#include "calc/step_lines.h"

namespace zepra {

// Records the running step and hands over to the break check when the
// keyboard watch has recorded an event. With nothing recorded, entering a step
// costs one store, one load and one branch: no call and no system call.
class StepGate {
 public:
  using EventHandler = void (*)(void* context);

  // A gate that never sees an event (tests, benchmarks).
  StepGate() = default;
  // `events` is non-zero while the keyboard watch holds events for the break
  // check; `handler` is that check. It may throw to end the run.
  StepGate(const volatile std::sig_atomic_t* events, EventHandler handler, void* context)
      : events_(events), handler_(handler), context_(context) {}

  void enter(StepLine step) {
    line_ = step;
    if (*events_ != 0) [[unlikely]]
      handler_(context_);
  }

  // The entries of the steps of a hot loop, which can end the run only by
  // the break check or by an ArithmeticFault. Made once for the loop, it
  // holds the event flag's address where the loop keeps it (a register).
  //
  // The flag is read once per pass of the loop, by `watch`: while it was
  // clear there, the pass's entries cost nothing, and an event recorded
  // meanwhile is met at the head of the next pass, some nanoseconds later.
  // While it was raised, every entry looks at the flag again and hands over
  // to the break check as `StepGate::enter` does.
  //
  // An entry stores the line only on the way to the break check; the loop
  // stores it with `record` when a fault leaves the step. Between the steps
  // the gate's line is then stale, but nothing reads it there.
  class LazySteps {
   public:
    explicit LazySteps(StepGate& gate) : gate_(gate), events_(gate.events_) {}
    void watch() { pending_ = *events_ != 0; }
    // Whether the flag is raised now, read without any entry.
    bool eventsWaiting() const { return *events_ != 0; }
    void enter(StepLine step) {
      if (pending_) [[unlikely]] {
        if (*events_ != 0) gate_.breakCheck(step);
      }
    }
    void record(StepLine step) { gate_.line_ = step; }

   private:
    StepGate& gate_;
    const volatile std::sig_atomic_t* events_;
    bool pending_ = true;
  };

  StepLine line() const { return line_; }

 private:
  // Out of line but not marked cold: with several entries in a row, each
  // calling a cold function, GCC lays out the whole path between them as
  // cold code, the turn loop's fault-free pass included.
  [[gnu::noinline]] void breakCheck(StepLine step) {
    line_ = step;
    handler_(context_);
  }

  static constexpr volatile std::sig_atomic_t kNoEvents = 0;
  const volatile std::sig_atomic_t* events_ = &kNoEvents;
  EventHandler handler_ = nullptr;
  void* context_ = nullptr;
  StepLine line_ = 0;
};

}  // namespace zepra

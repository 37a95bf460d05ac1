#pragma once
// The keys of a Windows console: each key event (virtual-key code, scan
// code, character and control-key state, as ReadConsoleInputW reports it)
// turned into the PC key it is, and the keyboard watch's events. Pure: no
// console call, so that tests drive it with tables on any system.
//
// The PC's keys, as Windows delivers them:
//   Ins Del Home End PgUp PgDn arrows   their virtual keys, grey or on the
//                                       numeric keypad with Num Lock off;
//                                       Ctrl gives Ctrl+Left/Right/Home/End/
//                                       PgUp/PgDn, other chords are `other`
//   F1-F12                              `function`; with Shift, Ctrl or Alt
//                                       `modifiedFunction`
//   Shift+Tab, Ctrl+2, Ctrl+Space       shiftTab, ctrl2
//   Backspace, Enter                    8 and 13; with Ctrl 127 and 10
//   Alt+letter, Alt+top-row key         altCharacter with the key's character
//   Alt+numeric keypad digits           the code typed (modulo 256), given
//                                       when Alt is released; 0, 224 and 240
//                                       give nothing (224 and 240 are lost to
//                                       the PC keyboard's own prefixes). The
//                                       code is a character as typed, never a
//                                       watch stand-in.
//   any other key with a character      the code page's byte for it (Ctrl+
//                                       letter is 1-26); a character the
//                                       code page lacks gives nothing
//   AltGr (right Alt with left Ctrl)    the character it types
// The watch's keys:
//   Ctrl+Break (VK_CANCEL)              the break (the console's break event
//                                       brings it too)
//   Ctrl+Num Lock, Pause                the pause; Windows reports both as the
//                                       Pause key
//   Ctrl+PrtSc                          the printer echo, and the key goes on
//                                       as ctrlPrintScreen. Windows keeps
//                                       Print Screen for itself and often
//                                       delivers only its release, so a
//                                       release with no press counts as one
//   Ctrl+S, Ctrl+P                      the terminal's stand-ins, as on Linux
// Shift, Ctrl, Alt, the Windows keys and the lock keys alone give nothing.

#include <cstdint>
#include <optional>

#include "console/code_page.h"
#include "console/key.h"
#include "console/watch_keys.h"

namespace zepra {

// The Windows console's key event, field by field (KEY_EVENT_RECORD).
struct ConsoleKeyEvent {
  bool keyDown = true;
  std::uint16_t repeatCount = 1;
  std::uint16_t virtualKey = 0;
  std::uint16_t scanCode = 0;
  char16_t character = 0;
  std::uint32_t controlKeyState = 0;
};

// The bits of ConsoleKeyEvent::controlKeyState, as the console defines them.
namespace control_key {
inline constexpr std::uint32_t kRightAlt = 0x0001;
inline constexpr std::uint32_t kLeftAlt = 0x0002;
inline constexpr std::uint32_t kRightCtrl = 0x0004;
inline constexpr std::uint32_t kLeftCtrl = 0x0008;
inline constexpr std::uint32_t kShift = 0x0010;
inline constexpr std::uint32_t kNumLock = 0x0020;
inline constexpr std::uint32_t kScrollLock = 0x0040;
inline constexpr std::uint32_t kCapsLock = 0x0080;
inline constexpr std::uint32_t kEnhancedKey = 0x0100;
}  // namespace control_key

// What one key event gives: an event for the watch, a key for the reader,
// both (Ctrl+PrtSc) or neither.
struct ConsoleKey {
  std::optional<WatchEvent> event;
  std::optional<Key> key;
  friend bool operator==(const ConsoleKey&, const ConsoleKey&) = default;
};

class ConsoleKeyMap {
 public:
  explicit ConsoleKeyMap(CodePage page) : page_(page) {}

  // One event, its repeat count not applied (the caller repeats a key).
  ConsoleKey map(const ConsoleKeyEvent& event);
  // Forgets a half-typed Alt+keypad code (typeahead discarded).
  void reset();

 private:
  ConsoleKey mapPress(const ConsoleKeyEvent& event);

  CodePage page_;
  int altCode_ = -1;  // the Alt+keypad code typed so far, or -1
  bool printScreenDown_ = false;
};

// Which key events may end the wait after the key request "Hit any key to
// return to system": only keys pressed once the request has been shown for
// kSettleMs. A key typed just after the last answer (a second Enter) reaches
// the console a moment after the report when the search is short, and
// would otherwise close a console of the program's own before the report
// could be read. A key already held down when the wait opens stays refused
// through its auto-repeat, until it is released. Times are the console's
// milliseconds.
class EndKeyGate {
 public:
  static constexpr long long kSettleMs = 500;

  // The gate of a request shown at `shownAtMs`.
  static EndKeyGate shownAt(long long shownAtMs) { return EndKeyGate(shownAtMs + kSettleMs); }
  // When keys begin to be taken.
  long long opensAt() const { return opensAt_; }
  // Whether `event`, read at `nowMs`, may be mapped into the key that ends
  // the wait; every event passes through here in order.
  bool admits(const ConsoleKeyEvent& event, long long nowMs);

 private:
  explicit EndKeyGate(long long opensAtMs) : opensAt_(opensAtMs) {}

  long long opensAt_;
  std::uint16_t held_[8] = {};  // virtual keys pressed before the gate opened, not yet released
};

}  // namespace zepra

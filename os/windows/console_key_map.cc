/*
 * Turns console key events into the program's keys and watch events, and decides which events may
 * end a closing wait. A press passes from map() to mapPress(), which tries the watch's keys, bare
 * modifiers, Alt+keypad digits, named keys and function keys before it looks at the character; the
 * order matters, as an earlier case takes a chord away from the later ones. In the map a release
 * counts only for Print Screen and for Alt, which delivers the code gathered in altCode_. Events
 * must therefore arrive in order, releases included. EndKeyGate keeps its own record of held keys
 * and shares no state with the map.
 */
#include "os/windows/console_key_map.h"

#include <algorithm>
#include <iterator>

namespace zepra {
namespace {

// Virtual-key codes, as the console reports them.
namespace vk {
constexpr std::uint16_t kBack = 0x08, kTab = 0x09, kClear = 0x0C, kReturn = 0x0D;
constexpr std::uint16_t kShift = 0x10, kControl = 0x11, kMenu = 0x12, kPause = 0x13;
constexpr std::uint16_t kCapital = 0x14, kEscape = 0x1B, kSpace = 0x20, kCancel = 0x03;
constexpr std::uint16_t kPrior = 0x21, kNext = 0x22, kEnd = 0x23, kHome = 0x24;
constexpr std::uint16_t kLeft = 0x25, kUp = 0x26, kRight = 0x27, kDown = 0x28;
constexpr std::uint16_t kSnapshot = 0x2C, kInsert = 0x2D, kDelete = 0x2E;
constexpr std::uint16_t kLeftWin = 0x5B, kRightWin = 0x5C, kNumpad0 = 0x60, kNumpad9 = 0x69;
constexpr std::uint16_t kF1 = 0x70, kF12 = 0x7B, kNumLock = 0x90, kScroll = 0x91;
constexpr std::uint16_t kLeftShift = 0xA0, kRightMenu = 0xA5, kOemPlus = 0xBB, kOemMinus = 0xBD;
}  // namespace vk

using namespace control_key;

constexpr std::uint32_t kCtrl = kLeftCtrl | kRightCtrl;
constexpr std::uint32_t kAlt = kLeftAlt | kRightAlt;

ConsoleKey key(Key k) { return {std::nullopt, k}; }
ConsoleKey named(KeyName name, std::uint8_t code = 0) { return key(Key::named(name, code)); }
ConsoleKey nothing() { return {}; }

bool isModifier(std::uint16_t v) {
  return v == vk::kShift || v == vk::kControl || v == vk::kMenu || v == vk::kCapital ||
         v == vk::kNumLock || v == vk::kScroll || v == vk::kLeftWin || v == vk::kRightWin ||
         (v >= vk::kLeftShift && v <= vk::kRightMenu);
}

// The digit of a numeric keypad key (Num Lock on or off), or -1.
int keypadDigit(const ConsoleKeyEvent& e) {
  if (e.virtualKey >= vk::kNumpad0 && e.virtualKey <= vk::kNumpad9) {
    return e.virtualKey - vk::kNumpad0;
  }
  // With Num Lock off the keypad sends the same virtual keys as the grey cursor keys, and the
  // enhanced bit tells them apart. Without this test Alt with the grey Left would be taken for the
  // digit 4.
  if ((e.controlKeyState & kEnhancedKey) != 0) return -1;  // the grey keys
  switch (e.virtualKey) {
    case vk::kInsert: return 0;
    case vk::kEnd: return 1;
    case vk::kDown: return 2;
    case vk::kNext: return 3;
    case vk::kLeft: return 4;
    case vk::kClear: return 5;
    case vk::kRight: return 6;
    case vk::kHome: return 7;
    case vk::kUp: return 8;
    case vk::kPrior: return 9;
    default: return -1;
  }
}

// The grey keys with Ctrl: their own PC codes where the editor has them.
ConsoleKey cursorKey(KeyName plain, std::optional<KeyName> withCtrl, bool ctrl, bool alt) {
  // Alt is tested first, so Ctrl+Alt+Home gives `other` and not ctrlHome.
  if (alt) return named(KeyName::other);
  if (ctrl) return withCtrl ? named(*withCtrl) : named(KeyName::other);
  return named(plain);
}

}  // namespace

void ConsoleKeyMap::reset() {
  altCode_ = -1;
  printScreenDown_ = false;
}

ConsoleKey ConsoleKeyMap::map(const ConsoleKeyEvent& e) {
  const bool ctrl = (e.controlKeyState & kCtrl) != 0;
  if (e.virtualKey == vk::kSnapshot) {
    // Counted once per press, on whichever half of it arrives first.
    const bool counts = e.keyDown || !printScreenDown_;
    // Updated before the Ctrl test, so that a press without Ctrl still uses up its own release,
    // even if Ctrl goes down in between.
    printScreenDown_ = e.keyDown;
    if (!counts || !ctrl) return nothing();
    return {WatchEvent::printerEcho, Key::named(KeyName::ctrlPrintScreen)};
  }
  if (!e.keyDown) {
    if (e.virtualKey != vk::kMenu || altCode_ < 0) return nothing();
    const int code = altCode_;
    // Cleared before the code is judged, so that a refused code does not become the leading digits
    // of the next one.
    altCode_ = -1;
    if (code == 0 || code == 224 || code == 240) return nothing();
    return key(Key::character(static_cast<std::uint8_t>(code)));
  }
  return mapPress(e);
}

ConsoleKey ConsoleKeyMap::mapPress(const ConsoleKeyEvent& e) {
  const std::uint32_t state = e.controlKeyState;
  const bool ctrl = (state & kCtrl) != 0;
  const bool alt = (state & kAlt) != 0;
  const bool shift = (state & kShift) != 0;
  // The character is part of the test: right Alt with left Ctrl on a key that types nothing is
  // handled as plain Ctrl+Alt.
  const bool altGr = (state & kRightAlt) != 0 && (state & kLeftCtrl) != 0 && e.character != 0;
  const std::uint16_t v = e.virtualKey;

  if (v == vk::kCancel) return {WatchEvent::breakKey, std::nullopt};
  // Must come before isModifier(), which would drop Ctrl+Num Lock as a lock key.
  if (v == vk::kPause || (v == vk::kNumLock && ctrl)) return {WatchEvent::pause, std::nullopt};
  if (isModifier(v)) return nothing();

  if (alt && !ctrl) {
    if (const int digit = keypadDigit(e); digit >= 0) {
      // The first digit starts from 0 in place of -1. Typing 1, 3, 0 goes 1, 13, 130; typing 3, 2,
      // 1 goes 3, 32, 321 % 256 = 65. Reducing at each digit gives the same result as reducing at
      // the end and keeps the number small however many digits are typed.
      altCode_ = ((altCode_ < 0 ? 0 : altCode_) * 10 + digit) % 256;
      return nothing();
    }
  }

  switch (v) {
    case vk::kInsert: return cursorKey(KeyName::insert, std::nullopt, ctrl, alt);
    case vk::kDelete: return cursorKey(KeyName::del, std::nullopt, ctrl, alt);
    case vk::kHome: return cursorKey(KeyName::home, KeyName::ctrlHome, ctrl, alt);
    case vk::kEnd: return cursorKey(KeyName::end, KeyName::ctrlEnd, ctrl, alt);
    case vk::kPrior: return cursorKey(KeyName::pageUp, KeyName::ctrlPageUp, ctrl, alt);
    case vk::kNext: return cursorKey(KeyName::pageDown, KeyName::ctrlPageDown, ctrl, alt);
    case vk::kLeft: return cursorKey(KeyName::left, KeyName::ctrlLeft, ctrl, alt);
    case vk::kRight: return cursorKey(KeyName::right, KeyName::ctrlRight, ctrl, alt);
    case vk::kUp: return cursorKey(KeyName::up, std::nullopt, ctrl, alt);
    case vk::kDown: return cursorKey(KeyName::down, std::nullopt, ctrl, alt);
    case vk::kClear: return named(KeyName::other);
    case vk::kTab:
      if (ctrl || alt) return named(KeyName::other);
      return shift ? named(KeyName::shiftTab) : key(Key::character(9));
    case vk::kBack:
      if (alt) return named(KeyName::other);
      return key(Key::character(ctrl ? 127 : 8));
    case vk::kReturn:
      if (alt) return named(KeyName::other);
      return key(Key::character(ctrl ? 10 : 13));
    case vk::kEscape: return alt ? named(KeyName::other) : key(Key::character(27));
    default: break;
  }
  if (v >= vk::kF1 && v <= vk::kF12) {
    const auto n = static_cast<std::uint8_t>(v - vk::kF1 + 1);
    return named(shift || ctrl || alt ? KeyName::modifiedFunction : KeyName::function, n);
  }
  // Taken before the character is looked at, since an event without one would end as `other`
  // below. Virtual keys of the top-row digits and the letters equal their ASCII codes, hence the
  // '2'.
  if (ctrl && !alt && (v == '2' || v == vk::kSpace)) return named(KeyName::ctrl2);
  if (alt && !altGr) {
    if (ctrl) return named(KeyName::other);
    const char16_t c = e.character;
    const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    const bool topRow = (c >= u'0' && c <= u'9') || c == u'-' || c == u'=';
    // The event's character keeps its case: Alt+a gives 'a', Alt+Shift+a gives 'A'.
    if (letter || topRow) return named(KeyName::altCharacter, static_cast<std::uint8_t>(c));
    // A layout whose letter keys type no Latin letter: the key's own letter.
    if (v >= 'A' && v <= 'Z') {
      // For the B key without Shift this is 'B' - 'A' + 'a' = 'b'. Caps Lock has no effect here.
      return named(KeyName::altCharacter, static_cast<std::uint8_t>(v - 'A' + (shift ? 'A' : 'a')));
    }
    // Reached when the digit key types some other sign, as with Shift: where Shift+1 types '!',
    // Alt+Shift+1 still gives '1'.
    if (v >= '0' && v <= '9') return named(KeyName::altCharacter, static_cast<std::uint8_t>(v));
    if (v == vk::kOemMinus) return named(KeyName::altCharacter, '-');
    if (v == vk::kOemPlus) return named(KeyName::altCharacter, '=');
    return named(KeyName::other);
  }
  std::optional<unsigned char> byte;
  if (e.character != 0) {
    byte = byteForCodePoint(page_, e.character);
  } else if (ctrl && v >= 'A' && v <= 'Z') {
    // Ctrl+letter on a layout that reports no character for it.
    byte = static_cast<unsigned char>(v - 'A' + 1);
  } else {
    return named(KeyName::other);
  }
  if (!byte || *byte == 0) return nothing();
  // Control bytes from Ctrl+letter pass through here too, so watchKey() decides whether Ctrl+S
  // (19) becomes an event or a key. Alt+keypad codes leave map() earlier and never get this far.
  const WatchedKey watched = watchKey(Key::character(*byte));
  return {watched.event, watched.passedOn};
}

bool EndKeyGate::admits(const ConsoleKeyEvent& event, long long nowMs) {
  // A virtual key of 0 would match an empty slot, so wasHeld also asks for a nonzero key.
  std::uint16_t* const held = std::find(std::begin(held_), std::end(held_), event.virtualKey);
  const bool wasHeld = event.virtualKey != 0 && held != std::end(held_);
  if (!event.keyDown) {
    if (wasHeld) *held = 0;
    // A release without a recorded press is let through once the gate is open, because map() can
    // draw a key from one, such as Alt ending a keypad code.
    return !wasHeld && nowMs >= opensAt_;
  }
  if (nowMs < opensAt_) {
    if (!wasHeld && event.virtualKey != 0) {
      std::uint16_t* const free = std::find(std::begin(held_), std::end(held_), std::uint16_t{0});
      if (free != std::end(held_)) *free = event.virtualKey;
    }
    return false;
  }
  // Example: shown at 1000, open at 1500. Enter pressed at 1400 is recorded, its repeat at 1600 is
  // refused, its release at 1700 empties the slot, and a new press at 1800 is admitted.
  return !wasHeld;
}

}  // namespace zepra

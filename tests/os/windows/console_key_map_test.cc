/*
 * Feeds hand-built console key events to ConsoleKeyMap and EndKeyGate and compares the answers. A
 * table covers single events, each given to a fresh map. Separate tests then replay sequences
 * through one map, because Alt codes and Print Screen depend on the events that came before. The
 * last test gives a gate both events and times in milliseconds, so no real clock or console is
 * needed. In the sequence tests the order of calls is part of what is tested.
 */
#include "os/windows/console_key_map.h"

#include <gtest/gtest.h>

#include <vector>

namespace zepra {
namespace {

using namespace control_key;

// The left keys stand for Ctrl and Alt in general. Rows where the side matters name the bit
// themselves: AltGr arrives as right Alt plus left Ctrl and must still give its character, not a
// Ctrl or Alt key.
constexpr std::uint32_t kCtrl = kLeftCtrl;
constexpr std::uint32_t kAlt = kLeftAlt;
// The enhanced bit is what tells the grey cursor keys from the keypad ones. Both Home keys send
// 0x24, but only the grey one carries this bit.
constexpr std::uint32_t kGrey = kEnhancedKey;

// The values go by position, so a change in the member order of ConsoleKeyEvent must be followed
// here and in release(). A state of 0 means no modifier and no lock key.
ConsoleKeyEvent press(std::uint16_t virtualKey, char16_t character = 0, std::uint32_t state = 0) {
  return {true, 1, virtualKey, 0, character, state};
}
ConsoleKeyEvent release(std::uint16_t virtualKey, std::uint32_t state = 0) {
  return {false, 1, virtualKey, 0, 0, state};
}

// A ConsoleKey has two optional parts, a watch event and a key. The helpers here fill just one;
// Ctrl+PrtSc and Ctrl+P fill both, so their rows spell the pair out.
ConsoleKey key(Key k) { return {std::nullopt, k}; }
ConsoleKey character(std::uint8_t c) { return key(Key::character(c)); }
// The code carries the number of a function key or the character typed with Alt, and stays 0 for
// the other names. F12 is function with 12, Alt+X is altCharacter with 'x'.
ConsoleKey named(KeyName n, std::uint8_t code = 0) { return key(Key::named(n, code)); }
ConsoleKey event(WatchEvent e) { return {e, std::nullopt}; }
// Both parts empty: the event is swallowed, which differs from KeyName::other, a key that was
// pressed but has no name of its own.
const ConsoleKey kNothing{};

struct Case {
  const char* what;
  ConsoleKeyEvent in;
  ConsoleKey expected;
};

// Every key of the editor's table as the console reports it (US layout).
const Case kCases[] = {
    {"letter", press('A', u'a'), character('a')},
    {"shifted letter", press('A', u'A', kShift), character('A')},
    {"digit", press('1', u'1'), character('1')},
    {"keypad digit, Num Lock on", press(0x67, u'7', kNumLock), character('7')},
    {"box drawing character", press(0, u'\u2554'), character(0xC9)},
    {"character outside the code page", press(0, u'\u20AC'), kNothing},
    {"Ctrl+A", press('A', 0x01, kCtrl), character(0x01)},
    {"Ctrl+Z", press('Z', 0x1A, kCtrl), character(0x1A)},
    {"Ctrl+letter without character", press('D', 0, kCtrl), character(0x04)},
    {"Ctrl+C", press('C', 0x03, kCtrl), character(0x03)},
    {"Ctrl+backslash", press(0xDC, 0x1C, kCtrl), character(0x1C)},
    {"Ctrl+6", press('6', 0x1E, kCtrl | kShift), character(0x1E)},
    {"Enter", press(0x0D, u'\r'), character(13)},
    {"Ctrl+Enter", press(0x0D, u'\n', kCtrl), character(10)},
    {"Backspace", press(0x08, u'\b'), character(8)},
    {"Ctrl+Backspace", press(0x08, 0x7F, kCtrl), character(127)},
    {"Esc", press(0x1B, 0x1B), character(27)},
    {"Tab", press(0x09, u'\t'), character(9)},
    {"Shift+Tab", press(0x09, 0, kShift), named(KeyName::shiftTab)},
    {"Ctrl+Tab", press(0x09, 0, kCtrl), named(KeyName::other)},
    {"Ins", press(0x2D, 0, kGrey), named(KeyName::insert)},
    {"Del", press(0x2E, 0, kGrey), named(KeyName::del)},
    {"Home", press(0x24, 0, kGrey), named(KeyName::home)},
    {"End", press(0x23, 0, kGrey), named(KeyName::end)},
    {"PgUp", press(0x21, 0, kGrey), named(KeyName::pageUp)},
    {"PgDn", press(0x22, 0, kGrey), named(KeyName::pageDown)},
    {"Left", press(0x25, 0, kGrey), named(KeyName::left)},
    {"Right", press(0x27, 0, kGrey), named(KeyName::right)},
    {"Up", press(0x26, 0, kGrey), named(KeyName::up)},
    {"Down", press(0x28, 0, kGrey), named(KeyName::down)},
    {"keypad Home, Num Lock off", press(0x24), named(KeyName::home)},
    {"keypad 5, Num Lock off", press(0x0C), named(KeyName::other)},
    {"Shift+Left", press(0x25, 0, kGrey | kShift), named(KeyName::left)},
    {"Ctrl+Left", press(0x25, 0, kGrey | kCtrl), named(KeyName::ctrlLeft)},
    {"Ctrl+Right", press(0x27, 0, kGrey | kRightCtrl), named(KeyName::ctrlRight)},
    {"Ctrl+Home", press(0x24, 0, kGrey | kCtrl), named(KeyName::ctrlHome)},
    {"Ctrl+End", press(0x23, 0, kGrey | kCtrl), named(KeyName::ctrlEnd)},
    {"Ctrl+PgUp", press(0x21, 0, kGrey | kCtrl), named(KeyName::ctrlPageUp)},
    {"Ctrl+PgDn", press(0x22, 0, kGrey | kCtrl), named(KeyName::ctrlPageDown)},
    {"Ctrl+Up", press(0x26, 0, kGrey | kCtrl), named(KeyName::other)},
    {"Alt+Left", press(0x25, 0, kGrey | kAlt), named(KeyName::other)},
    {"Ctrl+Ins", press(0x2D, 0, kGrey | kCtrl), named(KeyName::other)},
    {"F1", press(0x70), named(KeyName::function, 1)},
    {"F12", press(0x7B), named(KeyName::function, 12)},
    {"Shift+F1", press(0x70, 0, kShift), named(KeyName::modifiedFunction, 1)},
    {"Ctrl+F5", press(0x74, 0, kCtrl), named(KeyName::modifiedFunction, 5)},
    {"Alt+F12", press(0x7B, 0, kAlt), named(KeyName::modifiedFunction, 12)},
    {"Ctrl+2", press('2', 0, kCtrl), named(KeyName::ctrl2)},
    {"Ctrl+Space", press(0x20, u' ', kCtrl), named(KeyName::ctrl2)},
    {"Alt+letter", press('X', u'x', kAlt), named(KeyName::altCharacter, 'x')},
    {"Alt+letter, Cyrillic layout", press('X', u'\u0447', kAlt), named(KeyName::altCharacter, 'x')},
    {"Alt+digit", press('3', u'3', kAlt), named(KeyName::altCharacter, '3')},
    {"Alt+minus", press(0xBD, u'-', kAlt), named(KeyName::altCharacter, '-')},
    {"Alt+comma", press(0xBC, u',', kAlt), named(KeyName::other)},
    {"AltGr character", press('Q', u'@', kRightAlt | kLeftCtrl), character('@')},
    {"Shift alone", press(0x10, 0, kShift), kNothing},
    {"Ctrl alone", press(0x11, 0, kCtrl), kNothing},
    {"Caps Lock", press(0x14, 0, kCapsLock), kNothing},
    {"Windows key", press(0x5B, 0, kGrey), kNothing},
    {"a release", release('A'), kNothing},
    {"a key with no character", press(0x5D, 0, kGrey), named(KeyName::other)},
    // The watch's keys.
    {"Ctrl+Break", press(0x03, 0, kCtrl | kGrey), event(WatchEvent::breakKey)},
    {"Ctrl+Num Lock", press(0x13, 0, kCtrl), event(WatchEvent::pause)},
    {"Pause", press(0x13), event(WatchEvent::pause)},
    {"Ctrl+Num Lock as Num Lock", press(0x90, 0, kCtrl | kGrey), event(WatchEvent::pause)},
    {"Ctrl+PrtSc",
     press(0x2C, 0, kCtrl | kGrey),
     {WatchEvent::printerEcho, Key::named(KeyName::ctrlPrintScreen)}},
    {"PrtSc without Ctrl", press(0x2C, 0, kGrey), kNothing},
    {"Ctrl+S stand-in", press('S', 0x13, kCtrl), event(WatchEvent::pause)},
    {"Ctrl+P stand-in",
     press('P', 0x10, kCtrl),
     {WatchEvent::printerEcho, Key::named(KeyName::ctrlPrintScreen)}},
};

TEST(ConsoleKeyMap, EachKeyAsTheConsoleReportsIt) {
  for (const Case& c : kCases) {
    // A new map for each row, since a map remembers earlier events and one row could otherwise
    // change the result of the next.
    ConsoleKeyMap map(CodePage::cp437);
    EXPECT_EQ(map.map(c.in), c.expected) << c.what;
  }
}

TEST(ConsoleKeyMap, CyrillicLettersAreBytesOfCodePage866) {
  ConsoleKeyMap map(CodePage::cp866);
  // The byte comes from the Unicode character, not from the virtual key: both F events have the
  // same key code but give 0x80 and 0xA0.
  EXPECT_EQ(map.map(press('F', u'\u0410', kShift)), character(0x80));  // А
  EXPECT_EQ(map.map(press('F', u'\u0430')), character(0xA0));          // а
  // Code page 866 splits the small letters: the first sixteen start at 0xA0, the rest at 0xE0.
  // This letter is in the second run, so one fixed offset from Unicode would fail here.
  EXPECT_EQ(map.map(press(0xDE, u'\u044D')), character(0xED));         // э
}

// Alt held, keypad digits, Alt released: the code, grey or keypad keys with
// Num Lock on or off.
std::vector<ConsoleKeyEvent> altKeypad(std::initializer_list<std::uint16_t> keys) {
  std::vector<ConsoleKeyEvent> events{press(0x12, 0, kAlt)};
  for (const std::uint16_t k : keys) {
    events.push_back(press(k, 0, kAlt));
    events.push_back(release(k, kAlt));
  }
  // The Alt bit is already gone from the state here, so the map has to recognize the end of the
  // code by the key 0x12 itself.
  events.push_back(release(0x12));
  return events;
}

// Digits add up in decimal and the low byte counts: 2, 6, 7 make 267, and 267 - 256 = 11. With Num
// Lock off the keypad sends cursor codes, so Down, Ins, End read as 2, 0, 1. Code 19 is the byte
// that Ctrl+S sends, yet typed this way it must stay a character.
TEST(ConsoleKeyMap, AltWithTheNumericKeypadTypesACode) {
  const struct {
    const char* what;
    std::vector<ConsoleKeyEvent> events;
    ConsoleKey expected;
  } cases[] = {
      {"Alt+65, Num Lock on", altKeypad({0x66, 0x65}), character('A')},
      {"Alt+201, Num Lock off", altKeypad({0x28, 0x2D, 0x23}), character(0xC9)},
      {"Alt+1 is the control code", altKeypad({0x61}), character(0x01)},
      {"Alt+19 is no pause", altKeypad({0x61, 0x69}), character(0x13)},
      {"modulo 256", altKeypad({0x62, 0x66, 0x67}), character(11)},
      {"Alt+224 is ignored", altKeypad({0x62, 0x62, 0x64}), kNothing},
      {"Alt+240 is ignored", altKeypad({0x62, 0x64, 0x60}), kNothing},
      {"Alt+0 is ignored", altKeypad({0x60}), kNothing},
      {"Alt alone", altKeypad({}), kNothing},
  };
  for (const auto& c : cases) {
    ConsoleKeyMap map(CodePage::cp437);
    ConsoleKey last;
    for (std::size_t i = 0; i < c.events.size(); ++i) {
      const ConsoleKey got = map.map(c.events[i]);
      // Only the Alt release may yield the code. Alt+65 is six events: the first five must give
      // nothing and the sixth gives 'A'.
      if (i + 1 < c.events.size()) {
        EXPECT_EQ(got, kNothing) << c.what << " event " << i;
      } else {
        last = got;
      }
    }
    EXPECT_EQ(last, c.expected) << c.what;
  }
}

TEST(ConsoleKeyMap, GreyKeysWithAltAreNoKeypadDigits) {
  ConsoleKeyMap map(CodePage::cp437);
  // Without the enhanced bit this would be the keypad's 7. The Alt release after it checks that no
  // digit was stored.
  EXPECT_EQ(map.map(press(0x24, 0, kAlt | kGrey)), named(KeyName::other));
  EXPECT_EQ(map.map(release(0x12)), kNothing);
}

TEST(ConsoleKeyMap, ResetForgetsAHalfTypedCode) {
  ConsoleKeyMap map(CodePage::cp437);
  map.map(press(0x66, 0, kAlt));
  map.reset();
  // The 6 typed before the reset must not come out when Alt goes up.
  EXPECT_EQ(map.map(release(0x12)), kNothing);
}

// Windows keeps Print Screen for itself and may deliver only the release.
TEST(ConsoleKeyMap, PrintScreenCountsOncePerPress) {
  const ConsoleKey echo{WatchEvent::printerEcho, Key::named(KeyName::ctrlPrintScreen)};
  ConsoleKeyMap map(CodePage::cp437);
  EXPECT_EQ(map.map(press(0x2C, 0, kCtrl)), echo);
  // This release belongs to the press above, so it adds nothing. The next one has no press before
  // it and therefore counts as a press of its own.
  EXPECT_EQ(map.map(release(0x2C, kCtrl)), kNothing);
  EXPECT_EQ(map.map(release(0x2C, kCtrl)), echo);
}

}  // namespace
}  // namespace zepra

namespace zepra {
namespace {

// The key that ends the wait after the key request: none read before the
// request has been shown for the settling time, and no auto-repeat of a key
// held down from before; a key pressed after it counts, and so does a key
// held from before once it is released and pressed again.
TEST(EndKeyGate, TakesOnlyKeysPressedAfterTheRequestSettled) {
  constexpr std::uint16_t kEnter = 0x0D;
  constexpr long long kShown = 10'000;
  // Derived from kSettleMs so that the steps around the opening move with it. The steps at 150 and
  // 400 count from the showing instead, and their descriptions hold only while the settling time
  // is longer than 400 ms.
  constexpr long long kOpen = kShown + EndKeyGate::kSettleMs;
  const struct {
    const char* what;
    ConsoleKeyEvent in;
    long long atMs;
    bool admitted;
  } steps[] = {
      {"a second Enter just after the last answer", press(kEnter, u'\r'), kShown + 150, false},
      {"its auto-repeat before the gate opens", press(kEnter, u'\r'), kShown + 400, false},
      {"its auto-repeat after", press(kEnter, u'\r'), kOpen + 100, false},
      {"its release", release(kEnter), kOpen + 150, false},
      {"a letter's release, never pressed here", release('X'), kOpen + 160, true},
      {"Enter pressed again", press(kEnter, u'\r'), kOpen + 200, true},
  };
  // One gate sees all the steps in order. The refused Enter is still remembered as held, so its
  // repeat at kOpen + 100 is refused although the gate is open, and only the release makes the
  // next press count.
  EndKeyGate gate = EndKeyGate::shownAt(kShown);
  EXPECT_EQ(gate.opensAt(), kOpen);
  for (const auto& step : steps) EXPECT_EQ(gate.admits(step.in, step.atMs), step.admitted) << step.what;

  // A second gate, with no keys remembered from the steps above, checks the exact limit: kOpen - 1
  // is too early, kOpen itself is admitted.
  EndKeyGate fresh = EndKeyGate::shownAt(kShown);
  EXPECT_FALSE(fresh.admits(press('X', u'x'), kOpen - 1)) << "a key just before the gate opens";
  EXPECT_FALSE(fresh.admits(release('X'), kOpen - 1));
  // Y rather than X, so that the answer depends on the time alone and not on a key seen before the
  // opening.
  EXPECT_TRUE(fresh.admits(press('Y', u'y'), kOpen)) << "the first key as it opens";
}

}  // namespace
}  // namespace zepra

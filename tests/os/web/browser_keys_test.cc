/*
 * Runs browser key presses through browserKey() and compares each result with the BrowserInput its
 * table row expects. A press holds the key's position code, the text the layout gives for it, and
 * three modifier flags; a result holds a break flag and an optional key. One table runs under code
 * page 437 and the other under 866, since the same text can give a byte in one page and nothing in
 * the other. Each call gets just the press and the page, so the rows can stand in any order.
 */
#include "os/web/browser_keys.h"

#include <gtest/gtest.h>

#include <string>

namespace zepra {
namespace {

// The three names have the same value, so the column decides which modifier is held: Ctrl, then
// Shift, then Alt. An S in the first column would compile and mean Ctrl.
constexpr bool C = true;   // Ctrl
constexpr bool S = true;   // Shift
constexpr bool A = true;   // Alt
constexpr bool _ = false;

struct Case {
  BrowserKey press;
  BrowserInput expected;
};

// A plain key without a break. The unsigned parameter keeps codes above 127 positive, so 0x82
// stays 130.
BrowserInput ch(unsigned char c) { return {false, Key::character(c)}; }
// The second argument matters for names that cover several keys: 12 for F12 under
// modifiedFunction, 'x' for Alt+X under altCharacter.
BrowserInput nm(KeyName n, unsigned char c = 0) { return {false, Key::named(n, c)}; }
// A break comes with no key, so Ctrl+Pause must not also deliver a character.
const BrowserInput kBreak{true, std::nullopt};
const BrowserInput kNothing{};

// Labels a failed row by its press; Shift+Tab prints as "Tab/Tab shift".
std::string show(const BrowserKey& p) {
  return std::string(p.code) + "/" + std::string(p.key) + (p.ctrl ? " ctrl" : "") +
         (p.shift ? " shift" : "") + (p.alt ? " alt" : "");
}

TEST(BrowserKeys, EnglishTable) {
  // Key text is UTF-8, so several bytes can stand for one character: the two bytes of é must come
  // out as one byte. Rows that share a code but differ in text, or the reverse, show which of the
  // two decides. Ctrl with KeyZ gives 26 for both "z" and "y", while Numpad7 gives Home because
  // its text says so.
  const Case cases[] = {
      // characters, shifted and not, as the layout gives them
      {{"KeyA", "a", _, _, _}, ch('a')},
      {{"KeyA", "A", _, S, _}, ch('A')},
      {{"Digit1", "!", _, S, _}, ch('!')},
      {{"Period", ".", _, _, _}, ch('.')},
      {{"Numpad5", "5", _, _, _}, ch('5')},
      {{"Space", " ", _, _, _}, ch(' ')},
      {{"KeyE", "\xC3\xA9", _, _, _}, ch(0x82)},   // é is 82 in code page 437
      {{"KeyQ", "\xE2\x82\xAC", _, _, _}, kNothing},  // € is in neither page
      // the editing keys and their Ctrl chords
      {{"Enter", "Enter", _, _, _}, ch(13)},
      {{"NumpadEnter", "Enter", C, _, _}, ch(10)},
      {{"Backspace", "Backspace", _, _, _}, ch(8)},
      {{"Backspace", "Backspace", C, _, _}, ch(127)},
      {{"Tab", "Tab", _, _, _}, ch(9)},
      {{"Tab", "Tab", _, S, _}, nm(KeyName::shiftTab)},
      {{"Escape", "Escape", _, _, _}, ch(27)},
      {{"ArrowLeft", "ArrowLeft", _, _, _}, nm(KeyName::left)},
      {{"ArrowLeft", "ArrowLeft", _, S, _}, nm(KeyName::left)},
      {{"ArrowLeft", "ArrowLeft", C, _, _}, nm(KeyName::ctrlLeft)},
      {{"ArrowRight", "ArrowRight", C, _, _}, nm(KeyName::ctrlRight)},
      {{"ArrowUp", "ArrowUp", C, _, _}, nm(KeyName::other)},
      {{"ArrowDown", "ArrowDown", _, _, A}, nm(KeyName::other)},
      {{"Home", "Home", _, _, _}, nm(KeyName::home)},
      {{"Numpad7", "Home", _, _, _}, nm(KeyName::home)},  // keypad, Num Lock off
      {{"End", "End", C, _, _}, nm(KeyName::ctrlEnd)},
      {{"PageUp", "PageUp", C, _, _}, nm(KeyName::ctrlPageUp)},
      {{"PageDown", "PageDown", _, _, _}, nm(KeyName::pageDown)},
      {{"Insert", "Insert", _, _, _}, nm(KeyName::insert)},
      {{"Numpad0", "Insert", _, _, _}, nm(KeyName::insert)},
      {{"Delete", "Delete", _, _, _}, nm(KeyName::del)},
      {{"Delete", "Delete", C, _, _}, nm(KeyName::other)},
      // function keys
      {{"F1", "F1", _, _, _}, nm(KeyName::function, 1)},
      {{"F10", "F10", _, _, _}, nm(KeyName::function, 10)},
      {{"F12", "F12", _, S, _}, nm(KeyName::modifiedFunction, 12)},
      {{"F3", "F3", _, _, A}, nm(KeyName::modifiedFunction, 3)},
      {{"F13", "F13", _, _, _}, kNothing},
      // Ctrl chords of the main block, by position whatever the layout
      {{"KeyA", "a", C, _, _}, ch(1)},
      {{"KeyZ", "z", C, _, _}, ch(26)},
      {{"KeyZ", "y", C, _, _}, ch(26)},  // German layout: the key's place counts
      {{"KeyC", "c", C, _, _}, ch(3)},
      {{"BracketLeft", "[", C, _, _}, ch(0x1B)},
      {{"Backslash", "\\", C, _, _}, ch(0x1C)},
      {{"BracketRight", "]", C, _, _}, ch(0x1D)},
      {{"Digit6", "6", C, _, _}, ch(0x1E)},
      {{"Minus", "-", C, _, _}, ch(0x1F)},
      {{"Digit2", "2", C, _, _}, nm(KeyName::ctrl2)},
      {{"Space", " ", C, _, _}, nm(KeyName::ctrl2)},
      {{"Digit5", "5", C, _, _}, nm(KeyName::other)},
      // Alt chords
      {{"KeyX", "x", _, _, A}, nm(KeyName::altCharacter, 'x')},
      {{"Digit3", "3", _, _, A}, nm(KeyName::altCharacter, '3')},
      {{"Equal", "=", _, _, A}, nm(KeyName::altCharacter, '=')},
      {{"Comma", ",", _, _, A}, nm(KeyName::other)},
      // keys with no character of their own
      {{"ShiftLeft", "Shift", _, S, _}, kNothing},
      {{"CapsLock", "CapsLock", _, _, _}, kNothing},
      {{"NumLock", "NumLock", _, _, _}, kNothing},
      // the watched keys
      {{"Pause", "Cancel", C, _, _}, kBreak},
      {{"Pause", "Pause", C, _, _}, kBreak},
      {{"Pause", "Pause", _, _, _}, kNothing},
      {{"NumLock", "NumLock", C, _, _}, ch(0x13)},
      {{"KeyS", "s", C, _, _}, ch(0x13)},
      {{"PrintScreen", "PrintScreen", C, _, _}, ch(0x10)},
      {{"KeyP", "p", C, _, _}, ch(0x10)},
  };
  for (const Case& c : cases) {
    // EXPECT lets the loop go on after a mismatch, so one run reports every failing row.
    EXPECT_EQ(browserKey(c.press, CodePage::cp437), c.expected) << show(c.press);
  }
}

TEST(BrowserKeys, RussianLayoutTypesCodePage866) {
  // The codes name positions while the text is Cyrillic. Й is the tenth capital, so it lies 9
  // above 0x80, at 0x89; ж is the seventh small letter, 6 above 0xA0.
  const Case cases[] = {
      {{"KeyF", "\xD0\xB0", _, _, _}, ch(0xA0)},     // а
      {{"KeyQ", "\xD0\x99", _, S, _}, ch(0x89)},     // Й
      {{"Semicolon", "\xD0\xB6", _, _, _}, ch(0xA6)},  // ж
      {{"KeyC", "\xD1\x81", C, _, _}, ch(3)},          // Ctrl+С is Ctrl+C
      {{"KeyE", "\xC3\xA9", _, _, _}, kNothing},       // é is not in 866
  };
  for (const Case& c : cases) {
    EXPECT_EQ(browserKey(c.press, CodePage::cp866), c.expected) << show(c.press);
  }
}

}  // namespace
}  // namespace zepra

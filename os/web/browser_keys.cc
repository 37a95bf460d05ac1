/*
 * Sorts one key press through a chain of early returns in browserKey(), where the first test that
 * matches decides, so the order of the tests is part of the result. The watched Ctrl chords come
 * first, then the keys known by name, then the Ctrl and Alt chords, and last plain text. The
 * chords are looked up by the key's place on the keyboard through mainBlockCharacter(), plain text
 * by the character the layout produced. A press that no step can use comes back as an empty
 * BrowserInput.
 */
#include "os/web/browser_keys.h"

#include <array>

#include "console/watch_keys.h"

namespace zepra {

namespace {

// A row's `plain` also serves for Shift, which the lookup ignores: Shift+ArrowLeft is `left`. Alt
// never reaches the two names.
struct Named {
  std::string_view key;
  KeyName plain;
  KeyName withCtrl;
};

constexpr std::array kGreyKeys{
    Named{"ArrowUp", KeyName::up, KeyName::other},
    Named{"ArrowDown", KeyName::down, KeyName::other},
    Named{"ArrowLeft", KeyName::left, KeyName::ctrlLeft},
    Named{"ArrowRight", KeyName::right, KeyName::ctrlRight},
    Named{"Home", KeyName::home, KeyName::ctrlHome},
    Named{"End", KeyName::end, KeyName::ctrlEnd},
    Named{"PageUp", KeyName::pageUp, KeyName::ctrlPageUp},
    Named{"PageDown", KeyName::pageDown, KeyName::ctrlPageDown},
    Named{"Insert", KeyName::insert, KeyName::other},
    Named{"Delete", KeyName::del, KeyName::other},
};

BrowserInput keyOf(Key key) { return {false, key}; }
BrowserInput character(unsigned char code) { return keyOf(Key::character(code)); }
BrowserInput named(KeyName name, unsigned char code = 0) { return keyOf(Key::named(name, code)); }

// The one code point of a UTF-8 text, or nothing when it holds more or less.
std::optional<char32_t> singleCodePoint(std::string_view text) {
  if (text.empty()) return std::nullopt;
  const auto lead = static_cast<unsigned char>(text[0]);
  // The lead byte tells the length, which must be the whole text: "Shift" starts with an ASCII
  // byte, so 1 is expected, 5 are there, and it is no character.
  const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  if (text.size() != length) return std::nullopt;
  // The mask keeps the lead byte's payload bits. For "ж" (D0 B6) the length is 2, D0 & 1F is 10
  // hex, and the loop makes it 436 hex.
  char32_t c = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    c = (c << 6) | (static_cast<unsigned char>(text[i]) & 0x3FU);
  }
  return c;
}

// 1 to 12 for the key names F1 to F12.
std::optional<int> functionNumber(std::string_view key) {
  // "F" alone is the letter and must fall through to the plain characters.
  if (key.size() < 2 || key.size() > 3 || key[0] != 'F' || key[1] == '0') return std::nullopt;
  int number = 0;
  for (const char digit : key.substr(1)) {
    if (digit < '0' || digit > '9') return std::nullopt;
    number = number * 10 + (digit - '0');
  }
  if (number > 12) return std::nullopt;
  return number;
}

// The unshifted character of a letter or top-row key, from its code.
std::optional<unsigned char> mainBlockCharacter(std::string_view code) {
  if (code.size() == 4 && code.starts_with("Key")) {
    return static_cast<unsigned char>(code[3] - 'A' + 'a');
  }
  // Keypad codes such as "Numpad2" match nothing here, so Ctrl with a keypad digit ends as
  // `other`.
  if (code.size() == 6 && code.starts_with("Digit")) return static_cast<unsigned char>(code[5]);
  if (code == "Minus") return '-';
  if (code == "Equal") return '=';
  if (code == "BracketLeft") return '[';
  if (code == "BracketRight") return ']';
  if (code == "Backslash" || code == "IntlBackslash") return '\\';
  if (code == "Space") return ' ';
  return std::nullopt;
}

// Ctrl with a key of the main block, as the PC keyboard codes it.
BrowserInput controlChord(std::string_view code) {
  const std::optional<unsigned char> c = mainBlockCharacter(code);
  if (!c) return named(KeyName::other);
  if (*c >= 'a' && *c <= 'z') return character(static_cast<unsigned char>(*c - 'a' + 1));
  switch (*c) {
    case '[': return character(0x1B);
    case '\\': return character(0x1C);
    case ']': return character(0x1D);
    case '6': return character(0x1E);
    case '-': return character(0x1F);
    case '2':
    case ' ': return named(KeyName::ctrl2);
    default: return named(KeyName::other);
  }
}

}  // namespace

BrowserInput browserKey(const BrowserKey& press, CodePage page) {
  const bool anyModifier = press.ctrl || press.shift || press.alt;
  if (press.ctrl && (press.code == "Pause" || press.key == "Cancel" || press.key == "Pause")) {
    return {true, std::nullopt};
  }
  if (press.ctrl && press.code == "NumLock") return character(kPauseStandIn);
  if (press.ctrl && press.code == "PrintScreen") return character(kPrinterEchoStandIn);

  for (const Named& grey : kGreyKeys) {
    if (press.key != grey.key) continue;
    if (press.alt) return named(KeyName::other);
    return named(press.ctrl ? grey.withCtrl : grey.plain);
  }
  if (const std::optional<int> number = functionNumber(press.key)) {
    return named(anyModifier ? KeyName::modifiedFunction : KeyName::function,
                 static_cast<unsigned char>(*number));
  }
  // These four must be taken before the Ctrl chords: "Enter" has no main-block character, so
  // Ctrl+Enter would become `other` there.
  if (press.key == "Enter") return character(press.ctrl ? 10 : 13);
  if (press.key == "Backspace") return character(press.ctrl ? 127 : 8);
  if (press.key == "Tab") return press.shift ? named(KeyName::shiftTab) : character(9);
  if (press.key == "Escape") return character(27);

  // Ctrl and Alt together count as an Alt chord: Ctrl+Alt+A gives altCharacter with 'a'.
  if (press.ctrl && !press.alt) return controlChord(press.code);
  if (press.alt) {
    const std::optional<unsigned char> c = mainBlockCharacter(press.code);
    // What remains is letters, digits, '-' and '='.
    const bool letterOrTopRow = c && *c != '[' && *c != ']' && *c != '\\' && *c != ' ';
    return letterOrTopRow ? named(KeyName::altCharacter, *c) : named(KeyName::other);
  }
  const std::optional<char32_t> c = singleCodePoint(press.key);
  if (!c) return {};  // a key with no character: Shift, Caps Lock, Num Lock ...
  const std::optional<unsigned char> byte = byteForCodePoint(page, *c);
  if (!byte || *byte == 0) return {};
  return character(*byte);
}

}  // namespace zepra

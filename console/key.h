#pragma once
// A key as the line editor sees it: a character code, or a named key that
// has no character (the PC's extended keys).

#include <cstdint>
#include <optional>

namespace zepra {

enum class KeyName : std::uint8_t {
  character,  // `code` holds the character, 1 to 255 (control codes included)
  up,
  down,
  left,
  right,
  home,
  end,
  pageUp,
  pageDown,
  insert,
  del,
  ctrlLeft,
  ctrlRight,
  ctrlHome,
  ctrlEnd,
  ctrlPageUp,
  ctrlPageDown,
  shiftTab,
  ctrl2,             // Ctrl+2 / Ctrl+Space: the PC's extended code 3
  ctrlPrintScreen,   // arrives after the keyboard watch switched the printer echo
  function,          // F1 to F12 without modifiers: `code` holds 1 to 12
  modifiedFunction,  // F1 to F12 with Shift, Ctrl or Alt: `code` holds 1 to 12
  altCharacter,      // Alt with a letter or a key of the top digit row: `code` holds the key's
                     // character
  other,             // a key the editor has no use for
};

struct Key {
  KeyName name = KeyName::character;
  std::uint8_t code = 0;

  static constexpr Key character(std::uint8_t c) { return {KeyName::character, c}; }
  static constexpr Key named(KeyName n, std::uint8_t c = 0) { return {n, c}; }
  friend constexpr bool operator==(Key, Key) = default;
};

// Where the editor takes its keys from: the terminal, or the bytes of a
// redirected standard input.
class KeySource {
 public:
  virtual ~KeySource() = default;
  // Waits for the next key, running the break check on every turn of the
  // wait; a break throws out of it. Returns nothing when a redirected input
  // has ended.
  virtual std::optional<Key> nextKey() = 0;
  // Whether another key is already waiting (typed ahead or pasted).
  virtual bool keyWaiting() = 0;
};

}  // namespace zepra

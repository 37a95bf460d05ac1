#pragma once
// Turning a browser's key press (KeyboardEvent: `code`, `key` and the
// modifiers) into the PC key it is. Pure: no I/O, no state.
//
// The named keys come from `key`, so that the numeric keypad with Num Lock
// off gives the cursor keys as on the PC:
//   ArrowUp/Down/Left/Right, Home, End, PageUp, PageDown, Insert, Delete
//                       with Ctrl: Ctrl+Left/Right/Home/End/PgUp/PgDn;
//                       any other chord of them is `other`
//   F1-F12              function keys; with any modifier, modified ones
//   Enter 13 (Ctrl+Enter 10), Backspace 8 (Ctrl+Backspace 127), Tab 9
//   (Shift+Tab the PC's Shift+Tab), Escape 27
// Ctrl with a key of the main block gives the control code of the PC
// keyboard, found from `code` so that the layout does not matter: Ctrl+A to
// Ctrl+Z 01-1A, Ctrl+[ 1B, Ctrl+\ 1C, Ctrl+] 1D, Ctrl+6 1E, Ctrl+- 1F,
// Ctrl+2 and Ctrl+Space the PC's Ctrl+2. Alt with a letter or a key of the
// top digit row is Alt+that key (its unshifted character). A printable
// `key` (one character) is the code page's byte for it; a character the
// code page lacks is no key.
//
// The watched keys: Ctrl+Pause (whose `key` is Cancel) is the break;
// Ctrl+Num Lock is the pause and Ctrl+PrtSc the printer echo, delivered as
// the stand-ins the keyboard watch knows (watch_keys.h), as are Ctrl+S
// and Ctrl+P. Ctrl+C is the character 03: the caller makes it the break
// while no answer is being read, as the terminal's Ctrl+C is.

#include <optional>
#include <string_view>

#include "console/code_page.h"
#include "console/key.h"

namespace zepra {

struct BrowserKey {
  std::string_view code;  // KeyboardEvent.code: "KeyA", "Digit2", "Numpad4", "Pause" ...
  std::string_view key;   // KeyboardEvent.key, UTF-8: "a", "ж", "ArrowLeft", "Cancel" ...
  bool ctrl = false;
  bool shift = false;
  bool alt = false;
};

struct BrowserInput {
  bool breakKey = false;   // Ctrl+Pause/Break
  std::optional<Key> key;  // the key that goes on, if any
  friend bool operator==(const BrowserInput&, const BrowserInput&) = default;
};

BrowserInput browserKey(const BrowserKey& press, CodePage page);

}  // namespace zepra

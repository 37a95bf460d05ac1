#pragma once
// Turning the bytes a terminal sends for a key press into the key the line
// editor knows. Pure: no I/O, no state; the caller keeps the bytes that have
// arrived and feeds them in again until they make a key.
//
// Terminals covered: xterm and what follows it (VTE, tmux, Windows Terminal)
// and the Linux console.
//   Up/Down/Right/Left  CSI A/B/C/D, SS3 A/B/C/D
//   Home, End           CSI H/F, SS3 H/F, CSI 1~/4~, CSI 7~/8~ (rxvt)
//   Ins, Del            CSI 2~, CSI 3~
//   PgUp, PgDn          CSI 5~, CSI 6~
//   F1-F4               SS3 P-S, CSI 11~-14~, CSI [A-[D (Linux console)
//   F5-F12              CSI 15~ 17~ 18~ 19~ 20~ 21~ 23~ 24~, CSI [E (Linux F5)
//   Shift+Tab           CSI Z
//   modifiers           CSI 1;m X and CSI n;m ~ with m = 1 + (Shift 1 | Alt 2
//                       | Ctrl 4 | Meta 8); also SS3 m X
//   Alt+key             ESC followed by the key's byte
//   bracketed paste     CSI 200~ and CSI 201~: the statuses pasteStart and
//                       pasteEnd (a paste is typed)
// A modifier maps to the PC key the same chord gives there: Shift alone
// changes nothing on the grey keys; Ctrl gives Ctrl+Left/Right/Home/End/
// PgUp/PgDn; any modifier on F1-F12 gives a modified function key; the
// chords the PC editor has no use for (Ctrl+Up, Alt+arrows ...) are `other`.
//
// Single bytes: 00 is Ctrl+2; the terminal's erase character (VERASE) is
// Backspace, character 8; the other byte of the pair 08/7F is
// Ctrl+Backspace, character 127; every other control byte is the character
// with its code (Ctrl+letter 01-1A, Ctrl+\ 1C, Ctrl+] 1D, Ctrl+^ 1E, Ctrl+_
// 1F). Printable ASCII is itself in both code pages. UTF-8 sequences are
// mapped to the code page byte whose glyph they are; a character the code
// page lacks is skipped. A glyph of a control position (U+263A is 01) gives
// that control code, as Alt with the numeric keypad does on the PC. The bytes
// E0 and F0 of the code page are ordinary characters here: on the PC they
// are lost only to the keyboard's own prefix for the separate cursor keys,
// which no terminal sends.

#include <array>
#include <cstddef>
#include <optional>
#include <span>

#include "console/code_page.h"
#include "console/key.h"

namespace zepra {

// For a terminal whose character set has one byte a character (ISO-8859-1,
// KOI8-R, CP1251 ...): the code page byte that each of the bytes 80-FF
// types, 0 for a byte that types nothing the code page has.
using SingleByteKeys = std::array<unsigned char, 128>;

struct KeyDecoderSetup {
  unsigned char eraseChar = 0x7F;  // c_cc[VERASE] of the terminal
  CodePage codePage = CodePage::cp437;
  // The terminal's single-byte character set; without it the bytes from 80
  // up are UTF-8.
  std::optional<SingleByteKeys> singleByte = std::nullopt;
};

enum class DecodeStatus {
  key,         // `key` is complete; `length` bytes make it
  skipped,     // `length` bytes make something that is no key (a character
               // the code page lacks): drop them
  pasteStart,  // `length` bytes are CSI 200~, the start of a bracketed paste
  pasteEnd,    // `length` bytes are CSI 201~, its end
  needMore,    // the bytes begin a key that is not complete yet
  invalid,     // `length` bytes (at least 1) belong to no key: drop them
};

struct DecodeResult {
  DecodeStatus status = DecodeStatus::needMore;
  Key key{};
  std::size_t length = 0;

  friend bool operator==(const DecodeResult&, const DecodeResult&) = default;
};

// The longest escape sequence taken whole; a longer one without its final
// byte is invalid.
inline constexpr std::size_t kMaxSequenceLength = 32;

// Decodes the key at the start of `bytes`. An empty span, a lone ESC, and
// any prefix of a sequence above give needMore.
DecodeResult decodeKey(std::span<const unsigned char> bytes, const KeyDecoderSetup& setup);

// The same when no further byte came within the caller's short wait: what
// would still need more is settled. A lone ESC is the Esc key (character
// 27); ESC [ and ESC O are Alt+[ and Alt+O; any other unfinished sequence
// is invalid as a whole.
DecodeResult decodeAfterTimeout(std::span<const unsigned char> bytes, const KeyDecoderSetup& setup);

}  // namespace zepra

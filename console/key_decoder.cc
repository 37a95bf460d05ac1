/*
 * Decodes the first key in a run of terminal bytes by branching on the first byte. ESC leads to
 * the CSI, SS3 or Alt decoder; other bytes are taken as erase, control or ASCII characters, then
 * through the single-byte table or as UTF-8. The two sequence decoders share one path:
 * scanSequence finds where the parameters and the final byte lie, parseParameters reads the
 * numbers, and sharedFinal or tildeKey picks the key. Lengths count from the first byte, ESC
 * included, and are at least 1 for every status but needMore, so a caller that drops them moves
 * forward. decodeAfterTimeout runs the same decoding and settles only what is still unfinished.
 */
#include "console/key_decoder.h"

#include <algorithm>
#include <array>
#include <optional>

namespace zepra {
namespace {

constexpr unsigned char kEsc = 0x1B;
constexpr unsigned char kBackspace = 8;
constexpr unsigned char kCtrlBackspace = 127;

constexpr DecodeResult keyOf(Key key, std::size_t length) {
  return {DecodeStatus::key, key, length};
}
constexpr DecodeResult named(KeyName name, std::size_t length, unsigned char code = 0) {
  return keyOf(Key::named(name, code), length);
}
constexpr DecodeResult needMore() { return {DecodeStatus::needMore, Key{}, 0}; }
constexpr DecodeResult invalid(std::size_t length) {
  return {DecodeStatus::invalid, Key{}, length};
}
constexpr DecodeResult skipped(std::size_t length) {
  return {DecodeStatus::skipped, Key{}, length};
}

struct Modifiers {
  bool shift = false;
  bool alt = false;  // Alt or Meta
  bool ctrl = false;

  bool any() const { return shift || alt || ctrl; }
};

// xterm's modifier parameter: 1 + (Shift 1 | Alt 2 | Ctrl 4 | Meta 8).
Modifiers modifiersOf(int parameter) {
  // An empty parameter parses as 0; without this test it would become -1, with every modifier bit
  // set. Parameter 6 gives bits 5: Shift and Ctrl.
  const int bits = parameter > 1 ? parameter - 1 : 0;
  return {(bits & 1) != 0, (bits & (2 | 8)) != 0, (bits & 4) != 0};
}

// The parameters of a sequence: up to three decimal numbers separated by
// ";", each capped so that no digit string overflows. A private marker
// ("<", "=", ">", "?") or any other parameter byte makes them unusable.
struct Parameters {
  std::array<int, 3> values{};
  std::size_t count = 0;
  bool usable = true;

  // The fallback stands in only for a field beyond the count. A field that is there but empty
  // reads as 0: ";5" gives 0 and 5.
  int value(std::size_t i, int fallback) const { return i < count ? values[i] : fallback; }
};

// The largest step before capping is 9999 * 10 + 9 = 99999, which still fits an int.
constexpr int kParameterCap = 9999;

Parameters parseParameters(std::span<const unsigned char> bytes) {
  Parameters p;
  // A count of 0 marks a sequence without parameters, which decodeCsi must tell apart from an
  // explicit 0.
  if (bytes.empty()) return p;
  p.count = 1;
  for (const unsigned char b : bytes) {
    if (b >= '0' && b <= '9') {
      int& v = p.values[p.count - 1];
      v = std::min(kParameterCap, v * 10 + (b - '0'));
    } else if (b == ';' && p.count < p.values.size()) {
      ++p.count;
    } else {
      // Reached also by a third ";", since there is no fourth slot to write to.
      p.usable = false;
    }
  }
  return p;
}

// A cursor or editing key with its modifiers, as the PC would deliver it.
DecodeResult greyKey(KeyName plain, Modifiers m, std::size_t length) {
  // Alt is tested first, so Ctrl+Alt+Left is no key for the editor, rather than Ctrl+Left.
  if (m.alt) return named(KeyName::other, length);
  if (!m.ctrl) return named(plain, length);
  switch (plain) {
    case KeyName::left: return named(KeyName::ctrlLeft, length);
    case KeyName::right: return named(KeyName::ctrlRight, length);
    case KeyName::home: return named(KeyName::ctrlHome, length);
    case KeyName::end: return named(KeyName::ctrlEnd, length);
    case KeyName::pageUp: return named(KeyName::ctrlPageUp, length);
    case KeyName::pageDown: return named(KeyName::ctrlPageDown, length);
    default: return named(KeyName::other, length);
  }
}

DecodeResult functionKey(int number, Modifiers m, std::size_t length) {
  return named(m.any() ? KeyName::modifiedFunction : KeyName::function, length,
               static_cast<unsigned char>(number));
}

// The final byte of CSI or SS3 for the keys both forms share.
std::optional<DecodeResult> sharedFinal(unsigned char final, Modifiers m, std::size_t length) {
  switch (final) {
    case 'A': return greyKey(KeyName::up, m, length);
    case 'B': return greyKey(KeyName::down, m, length);
    case 'C': return greyKey(KeyName::right, m, length);
    case 'D': return greyKey(KeyName::left, m, length);
    case 'H': return greyKey(KeyName::home, m, length);
    case 'F': return greyKey(KeyName::end, m, length);
    case 'P': return functionKey(1, m, length);
    case 'Q': return functionKey(2, m, length);
    case 'R': return functionKey(3, m, length);
    case 'S': return functionKey(4, m, length);
    default: return std::nullopt;
  }
}

// CSI n ~ and CSI n;m ~.
DecodeResult tildeKey(const Parameters& p, std::size_t length) {
  // The modifier is the second field, 1 (none) when absent: CSI 5;5~ has bits 4, Ctrl, and gives
  // Ctrl+PgUp.
  const Modifiers m = modifiersOf(p.value(1, 1));
  switch (p.value(0, 0)) {
    case 1:
    case 7: return greyKey(KeyName::home, m, length);
    case 2: return greyKey(KeyName::insert, m, length);
    case 3: return greyKey(KeyName::del, m, length);
    case 4:
    case 8: return greyKey(KeyName::end, m, length);
    case 5: return greyKey(KeyName::pageUp, m, length);
    case 6: return greyKey(KeyName::pageDown, m, length);
    case 11:
    case 12:
    case 13:
    case 14:
    // The numbering skips 16 and 22, so the offset grows by one after each gap: 15 - 10 = 5, 17 -
    // 11 = 6, 21 - 11 = 10, 23 - 12 = 11.
    case 15: return functionKey(p.value(0, 0) - 10, m, length);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21: return functionKey(p.value(0, 0) - 11, m, length);
    case 23:
    case 24: return functionKey(p.value(0, 0) - 12, m, length);
    case 200: return {DecodeStatus::pasteStart, Key{}, length};
    case 201: return {DecodeStatus::pasteEnd, Key{}, length};
    default: return named(KeyName::other, length);
  }
}

// The bytes from `start` on as parameter bytes, intermediate bytes and a
// final byte: `end` is the index of the final byte for `key`, the number of
// bytes to drop for `invalid`.
struct SequenceShape {
  DecodeStatus status = DecodeStatus::key;
  std::size_t parametersEnd = 0;
  std::size_t end = 0;
};

// Indexes in the result count from the start of `bytes`, not from `start`, so callers can use
// `end` directly as an index or as a length to drop.
SequenceShape scanSequence(std::span<const unsigned char> bytes, std::size_t start) {
  std::size_t i = start;
  while (i < bytes.size() && bytes[i] >= 0x30 && bytes[i] <= 0x3F) ++i;
  const std::size_t parametersEnd = i;
  while (i < bytes.size() && bytes[i] >= 0x20 && bytes[i] <= 0x2F) ++i;
  if (i == bytes.size()) {
    // The bytes ran out before a final byte. Past the limit the whole run is given up, or an
    // endless string of parameters would keep the caller waiting and collecting.
    return {bytes.size() >= kMaxSequenceLength ? DecodeStatus::invalid : DecodeStatus::needMore,
            parametersEnd, i};
  }
  // The offending byte is not counted in the bytes to drop, so it is decoded afresh: ESC [ 1 ESC
  // drops three bytes and the second ESC can start a new key.
  if (bytes[i] < 0x40 || bytes[i] > 0x7E) return {DecodeStatus::invalid, parametersEnd, i};
  // Here the final byte has arrived, so it is dropped along with the overlong sequence; left
  // behind, it would be typed as a character.
  if (i + 1 > kMaxSequenceLength) return {DecodeStatus::invalid, parametersEnd, i + 1};
  return {DecodeStatus::key, parametersEnd, i};
}

DecodeResult decodeCsi(std::span<const unsigned char> bytes) {
  if (bytes.size() < 3) return needMore();
  if (bytes[2] == '[') {
    // The Linux console's F1-F5: CSI [ A to CSI [ E.
    if (bytes.size() < 4) return needMore();
    const unsigned char final = bytes[3];
    if (final >= 'A' && final <= 'E') return functionKey(final - 'A' + 1, {}, 4);
    if (final >= 0x40 && final <= 0x7E) return named(KeyName::other, 4);
    return invalid(3);
  }
  const SequenceShape shape = scanSequence(bytes, 2);
  if (shape.status == DecodeStatus::needMore) return needMore();
  if (shape.status == DecodeStatus::invalid) return invalid(shape.end);
  const std::size_t length = shape.end + 1;
  const Parameters p = parseParameters(bytes.subspan(2, shape.parametersEnd - 2));
  const bool hasIntermediates = shape.end != shape.parametersEnd;
  // Such a sequence is complete but not one of the known keys, even when its final byte matches
  // one. It is consumed whole so that none of its bytes are typed.
  if (!p.usable || hasIntermediates) return named(KeyName::other, length);
  const unsigned char final = bytes[shape.end];
  if (final == '~') return tildeKey(p, length);
  if (final == 'Z') return named(KeyName::shiftTab, length);
  // A bare CSI P is the Linux console's Pause key, not F1.
  if (final >= 'P' && final <= 'S' && p.count == 0) return named(KeyName::other, length);
  // CSI 1;5D has the values 1 and 5, so its modifier is Ctrl and the result is Ctrl+Left with
  // length 6.
  if (auto key = sharedFinal(final, modifiersOf(p.value(1, 1)), length)) return *key;
  return named(KeyName::other, length);
}

DecodeResult decodeSs3(std::span<const unsigned char> bytes) {
  if (bytes.size() < 3) return needMore();
  const SequenceShape shape = scanSequence(bytes, 2);
  if (shape.status == DecodeStatus::needMore) return needMore();
  if (shape.status == DecodeStatus::invalid) return invalid(shape.end);
  const std::size_t length = shape.end + 1;
  const Parameters p = parseParameters(bytes.subspan(2, shape.parametersEnd - 2));
  if (!p.usable || shape.end != shape.parametersEnd) return named(KeyName::other, length);
  // Some terminals put a lone modifier parameter into SS3: ESC O 5 D.
  const Modifiers m = modifiersOf(p.count == 1 ? p.value(0, 1) : p.value(1, 1));
  if (auto key = sharedFinal(bytes[shape.end], m, length)) return *key;
  return named(KeyName::other, length);
}

// One UTF-8 character: its code point and length, needMore when it is cut
// short, or invalid with the bytes to drop (overlong forms and surrogates
// included).
struct Utf8Char {
  DecodeStatus status = DecodeStatus::key;
  char32_t codePoint = 0;
  std::size_t length = 0;
};

// `bytes` must not be empty. E2 82 AC builds up 2, then 82, then 20AC (hex), with length 3.
Utf8Char decodeUtf8(std::span<const unsigned char> bytes) {
  const unsigned char lead = bytes[0];
  std::size_t length = 0;
  char32_t codePoint = 0;
  char32_t smallest = 0;
  // C0 and C1 could only begin overlong forms, and 80 to BF are continuation bytes, so none of
  // them is accepted as a lead.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, codePoint = lead & 0x1Fu, smallest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, codePoint = lead & 0x0Fu, smallest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, codePoint = lead & 0x07u, smallest = 0x10000;
  } else {
    return {DecodeStatus::invalid, 0, 1};
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (i == bytes.size()) return {DecodeStatus::needMore, 0, 0};
    // Only the bytes before the mismatch are dropped: C3 41 loses C3, and 41 is then read as "A".
    if ((bytes[i] & 0xC0) != 0x80) return {DecodeStatus::invalid, 0, i};
    codePoint = (codePoint << 6) | (bytes[i] & 0x3Fu);
  }
  // The lead byte alone does not rule these out: E0 80 80 yields 0, below the three-byte minimum
  // of 800, and F4 90 80 80 yields 110000.
  if (codePoint < smallest || codePoint > 0x10FFFF ||
      (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
    return {DecodeStatus::invalid, 0, length};
  }
  return {DecodeStatus::key, codePoint, length};
}

DecodeResult decodeAlt(std::span<const unsigned char> bytes, const KeyDecoderSetup& setup) {
  // Needs at least two bytes; decodeKey has already answered needMore for a lone ESC.
  const unsigned char b = bytes[1];
  if (b == kEsc) return keyOf(Key::character(kEsc), 1);  // Esc, then what follows
  const bool letter = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z');
  const bool topRow = (b >= '0' && b <= '9') || b == '-' || b == '=';
  if (letter || topRow) return named(KeyName::altCharacter, 2, b);
  // With a single-byte character set any byte is a whole character, so two bytes complete the
  // chord; otherwise a byte from 80 up may begin a longer one.
  if (b < 0x80 || setup.singleByte) return named(KeyName::other, 2);
  const Utf8Char c = decodeUtf8(bytes.subspan(1));
  if (c.status == DecodeStatus::needMore) return needMore();
  // Takes only the ESC, as the Esc key; the malformed bytes stay for the next call.
  if (c.status == DecodeStatus::invalid) return keyOf(Key::character(kEsc), 1);
  return named(KeyName::other, 1 + c.length);
}

}  // namespace

DecodeResult decodeKey(std::span<const unsigned char> bytes, const KeyDecoderSetup& setup) {
  if (bytes.empty()) return needMore();
  const unsigned char b = bytes[0];
  if (b == kEsc) {
    if (bytes.size() == 1) return needMore();
    if (bytes[1] == '[') return decodeCsi(bytes);
    if (bytes[1] == 'O') return decodeSs3(bytes);
    return decodeAlt(bytes, setup);
  }
  // Tested before the fixed control codes, since the terminal may use any byte for erase. An erase
  // character of 0 is left out, or byte 00 would become Backspace instead of Ctrl+2.
  if (b == setup.eraseChar && b != 0) return keyOf(Key::character(kBackspace), 1);
  if (b == 0x08)
    return keyOf(Key::character(setup.eraseChar == 0x7F ? kCtrlBackspace : kBackspace), 1);
  if (b == 0x00) return named(KeyName::ctrl2, 1);
  // With erase set to 08, byte 7F passes through here as character 127, which is already the
  // Ctrl+Backspace code.
  if (b < 0x80) return keyOf(Key::character(b), 1);
  if (setup.singleByte) {
    const unsigned char code = (*setup.singleByte)[b - 0x80u];
    return code == 0 ? skipped(1) : keyOf(Key::character(code), 1);
  }
  const Utf8Char c = decodeUtf8(bytes);
  if (c.status == DecodeStatus::needMore) return needMore();
  if (c.status == DecodeStatus::invalid) return invalid(c.length);
  const std::optional<unsigned char> code = byteForCodePoint(setup.codePage, c.codePoint);
  // Code 0 is treated like a missing glyph because a character key holds only 1 to 255.
  if (!code || *code == 0) return skipped(c.length);
  return keyOf(Key::character(*code), c.length);
}

DecodeResult decodeAfterTimeout(std::span<const unsigned char> bytes,
                                const KeyDecoderSetup& setup) {
  const DecodeResult result = decodeKey(bytes, setup);
  if (result.status != DecodeStatus::needMore || bytes.empty()) return result;
  if (bytes.size() == 1 && bytes[0] == kEsc) return keyOf(Key::character(kEsc), 1);
  if (bytes.size() == 2 && bytes[0] == kEsc) {
    // The same key that decodeAlt gives for the other letters; O does not get there because ESC O
    // also begins SS3.
    if (bytes[1] == 'O') return named(KeyName::altCharacter, 2, 'O');
    if (bytes[1] == '[') return named(KeyName::other, 2);
  }
  // Covers a cut-off UTF-8 character as well as an escape sequence: a lone C3 drops one byte, ESC
  // [ 1 drops three.
  return invalid(bytes.size());
}

}  // namespace zepra

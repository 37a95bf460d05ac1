/*
 * Turns a redirected input into single bytes of text. The first read() looks for a mark and fixes
 * form_ for the rest of the input. In the byte form, readRaw() gives back what the search held and
 * then passes the source through. In the UTF-16 forms, readUnit() pairs bytes into units, and
 * readUtf16() joins units into characters and maps them to the code page.
 */
#include "console/input_encoding.h"

namespace zepra {
namespace {

constexpr unsigned char kUnknownCharacter = '?';

bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

std::optional<unsigned char> MarkedInput::readRaw() {
  if (heldNext_ < heldCount_) return held_[heldNext_++];
  return raw_.read();
}

void MarkedInput::findMark() {
  // Set before any byte is read, so that each early return below leaves a byte input whose held
  // bytes readRaw() gives out in order.
  form_ = Form::bytes;
  const auto hold = [this](unsigned char byte) { held_[heldCount_++] = byte; };
  const std::optional<unsigned char> first = raw_.read();
  if (!first) return;
  hold(*first);
  if (*first != 0xEF && *first != 0xFF && *first != 0xFE) return;
  const std::optional<unsigned char> second = raw_.read();
  if (!second) return;
  hold(*second);
  if (*first == 0xFF && *second == 0xFE) {
    form_ = Form::utf16LittleEndian;
  } else if (*first == 0xFE && *second == 0xFF) {
    form_ = Form::utf16BigEndian;
  } else if (*first == 0xEF && *second == 0xBB) {
    const std::optional<unsigned char> third = raw_.read();
    if (!third) return;
    hold(*third);
    if (*third != 0xBF) return;
  } else {
    return;
  }
  heldCount_ = 0;  // a mark: nothing of it is given out
}

std::optional<char16_t> MarkedInput::readUnit() {
  if (nextUnit_) {
    const char16_t unit = *nextUnit_;
    nextUnit_.reset();
    return unit;
  }
  if (ended_) return std::nullopt;
  const std::optional<unsigned char> first = raw_.read();
  const std::optional<unsigned char> second = first ? raw_.read() : std::nullopt;
  if (!second) {
    // The end is remembered, so that a later call does not ask the source again.
    ended_ = true;
    loneByte_ = first.has_value();
    return std::nullopt;
  }
  const unsigned high = form_ == Form::utf16LittleEndian ? *second : *first;
  const unsigned low = form_ == Form::utf16LittleEndian ? *first : *second;
  return static_cast<char16_t>(high << 8 | low);
}

std::optional<unsigned char> MarkedInput::readUtf16() {
  const std::optional<char16_t> unit = readUnit();
  if (!unit) {
    if (!loneByte_) return std::nullopt;
    // Cleared so that the lone byte gives one "?" and the next call reports the end.
    loneByte_ = false;
    return kUnknownCharacter;
  }
  char32_t codePoint = *unit;
  if (isLowSurrogate(*unit)) return kUnknownCharacter;
  if (isHighSurrogate(*unit)) {
    const std::optional<char16_t> next = readUnit();
    if (!next || !isLowSurrogate(*next)) {
      nextUnit_ = next;  // a character of its own, read next
      return kUnknownCharacter;
    }
    // For D83D DE00: 3D shifted left by 10 is F400, with 200 it is F600, and adding 10000 gives
    // U+1F600.
    codePoint = 0x10000 + ((codePoint - 0xD800) << 10 | (*next - 0xDC00));
  }
  // ASCII is itself in both code pages.
  if (codePoint < 0x80) return static_cast<unsigned char>(codePoint);
  return byteForCodePoint(page_, codePoint).value_or(kUnknownCharacter);
}

std::optional<unsigned char> MarkedInput::read() {
  if (form_ == Form::unknown) findMark();
  if (form_ == Form::bytes) return readRaw();
  return readUtf16();
}

}  // namespace zepra

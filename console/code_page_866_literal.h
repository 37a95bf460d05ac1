#pragma once
// Russian texts written in the source as they read, stored in the program as
// code page 866 bytes: the conversion runs at compile time, so the program
// holds the code page bytes only.

#include <array>
#include <cstddef>
#include <string_view>

namespace zepra {

template <std::size_t N>
struct Utf8Text {
  char bytes[N]{};
  consteval Utf8Text(const char (&text)[N]) {
    for (std::size_t i = 0; i < N; ++i) bytes[i] = text[i];
  }
};

namespace cp866 {

// The code page 866 byte of a code point that the Russian texts use: ASCII,
// and the Cyrillic letters А to я without Ё/ё. Anything else does not compile.
consteval unsigned char byteOf(char32_t codePoint) {
  if (codePoint < 0x80) return static_cast<unsigned char>(codePoint);
  if (codePoint >= U'А' && codePoint <= U'п')
    return static_cast<unsigned char>(0x80 + (codePoint - U'А'));
  if (codePoint >= U'р' && codePoint <= U'я')
    return static_cast<unsigned char>(0xE0 + (codePoint - U'р'));
  throw "a character outside the Russian texts' repertoire";
}

template <std::size_t N>
consteval std::size_t codePointCount(const Utf8Text<N>& text) {
  std::size_t count = 0;
  for (std::size_t i = 0; i + 1 < N; ++i)
    if ((static_cast<unsigned char>(text.bytes[i]) & 0xC0) != 0x80) ++count;
  return count;
}

template <Utf8Text text>
consteval auto encode() {
  std::array<char, codePointCount(text)> out{};
  std::size_t n = 0;
  for (std::size_t i = 0; i + 1 < sizeof text.bytes;) {
    const auto lead = static_cast<unsigned char>(text.bytes[i]);
    char32_t codePoint = lead;
    if (lead >= 0xC0) {  // the Cyrillic letters are two-byte sequences
      codePoint = ((lead & 0x1FU) << 6) | (static_cast<unsigned char>(text.bytes[i + 1]) & 0x3FU);
      i += 2;
    } else {
      i += 1;
    }
    out[n++] = static_cast<char>(byteOf(codePoint));
  }
  return out;
}

template <Utf8Text text>
inline constexpr auto kStored = encode<text>();

}  // namespace cp866

// The code page 866 bytes of a text written in UTF-8.
template <Utf8Text text>
constexpr std::string_view cp866Text() {
  return {cp866::kStored<text>.data(), cp866::kStored<text>.size()};
}

}  // namespace zepra

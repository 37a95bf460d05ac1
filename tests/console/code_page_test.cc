/*
 * Checks the mapping between the bytes of two code pages and Unicode code points in both
 * directions, and the UTF-8 encoding of code points. Fixed tables pin chosen bytes and the control
 * positions, and the operating system's own converter is the second opinion for the rest. The
 * reverse lookup is tested by feeding it the forward lookup's results, so a wrong glyph that maps
 * back consistently shows up only in the forward tests.
 */
#include "console/code_page.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zepra {
namespace {

constexpr CodePage kBothPages[] = {CodePage::cp437, CodePage::cp866};

struct KnownGlyph {
  CodePage page;
  unsigned char byte;
  char32_t codePoint;
};

TEST(CodePage, KnownGlyphs) {
  const KnownGlyph cases[] = {
      {CodePage::cp437, 0x00, U' '},      {CodePage::cp437, 0x41, U'A'},
      {CodePage::cp437, 0x7E, U'~'},      {CodePage::cp437, 0x80, U'\u00C7'},
      {CodePage::cp437, 0x9E, U'\u20A7'}, {CodePage::cp437, 0xB0, U'\u2591'},
      {CodePage::cp437, 0xC4, U'\u2500'}, {CodePage::cp437, 0xDB, U'\u2588'},
      {CodePage::cp437, 0xE1, U'\u00DF'}, {CodePage::cp437, 0xE3, U'\u03C0'},
      {CodePage::cp437, 0xFE, U'\u25A0'}, {CodePage::cp437, 0xFF, U'\u00A0'},
      {CodePage::cp866, 0x80, U'\u0410'}, {CodePage::cp866, 0x9F, U'\u042F'},
      {CodePage::cp866, 0xA0, U'\u0430'}, {CodePage::cp866, 0xAF, U'\u043F'},
      {CodePage::cp866, 0xB0, U'\u2591'}, {CodePage::cp866, 0xDF, U'\u2580'},
      {CodePage::cp866, 0xE0, U'\u0440'}, {CodePage::cp866, 0xEF, U'\u044F'},
      {CodePage::cp866, 0xF0, U'\u0401'}, {CodePage::cp866, 0xF1, U'\u0451'},
      {CodePage::cp866, 0xFC, U'\u2116'}, {CodePage::cp866, 0xFF, U'\u00A0'},
  };
  for (const KnownGlyph& c : cases) {
    // The cast to int makes a failure print the byte as a number; an unsigned char would be
    // printed as a raw character.
    EXPECT_EQ(glyphCodePoint(c.page, c.byte), c.codePoint) << "byte " << int{c.byte};
  }
}

TEST(CodePage, ControlPositionsShowTheVideoFontSymbolsInBothPages) {
  // The index is the byte itself. Position 0 shows a blank, the same code point as byte 0x20,
  // which matters for the reverse lookup.
  const char32_t expected[32] = {
      0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
      0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
      0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
  };
  for (const CodePage page : kBothPages) {
    for (int b = 0; b < 32; ++b) {
      EXPECT_EQ(glyphCodePoint(page, static_cast<unsigned char>(b)), expected[b]) << "byte " << b;
    }
    EXPECT_EQ(glyphCodePoint(page, 0x7F), U'\u2302');
  }
}

// The system's own converters know both code pages but map the control
// positions to controls; for every other byte they are an independent table:
// glibc's iconv on Linux, MultiByteToWideChar on Windows.
#ifdef _WIN32
class SystemConverter {
 public:
  // Only the exact name "IBM437" selects 437; any other name falls through to 866.
  explicit SystemConverter(const char* name)
      : codePage_(std::string_view(name) == "IBM437" ? 437U : 866U) {}
  bool available() const { return ::IsValidCodePage(codePage_) != 0; }
  std::optional<char32_t> convert(unsigned char byte) const {
    const char in = static_cast<char>(byte);
    wchar_t out = 0;
    // MB_ERR_INVALID_CHARS makes a byte without a mapping fail instead of yielding a substitute.
    // The return value counts the wide characters written, so anything but 1 is a failure.
    if (::MultiByteToWideChar(codePage_, MB_ERR_INVALID_CHARS, &in, 1, &out, 1) != 1) {
      return std::nullopt;
    }
    return static_cast<char32_t>(out);
  }

 private:
  unsigned codePage_;
};
#else
class SystemConverter {
 public:
  // Naming the byte order keeps iconv from writing a byte order mark first, so one input byte
  // yields exactly the four bytes that convert() has room for.
  explicit SystemConverter(const char* name) : converter_(iconv_open("UTF-32LE", name)) {}
  ~SystemConverter() {
    if (available()) iconv_close(converter_);
  }
  // A copy would close the same descriptor a second time in its destructor.
  SystemConverter(const SystemConverter&) = delete;
  SystemConverter& operator=(const SystemConverter&) = delete;
  bool available() const {
    // iconv_open signals failure with the value -1 cast to iconv_t, not with a null pointer.
    return converter_ != reinterpret_cast<iconv_t>(static_cast<std::intptr_t>(-1));
  }
  std::optional<char32_t> convert(unsigned char byte) const {
    char in = static_cast<char>(byte);
    unsigned char out[4] = {};
    char* inPtr = &in;
    std::size_t inLeft = 1;
    char* outPtr = reinterpret_cast<char*>(out);
    std::size_t outLeft = sizeof out;
    if (iconv(converter_, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) {
      return std::nullopt;
    }
    // Assembled by shifts, so the result does not depend on the host's byte order: U+2591 arrives
    // as 91 25 00 00 and becomes 0x91 | 0x2500.
    return char32_t{out[0]} | (char32_t{out[1]} << 8) | (char32_t{out[2]} << 16) |
           (char32_t{out[3]} << 24);
  }

 private:
  iconv_t converter_;
};
#endif

TEST(CodePage, PrintablePositionsAgreeWithTheSystemConverter) {
  const struct {
    CodePage page;
    const char* name;
  } pages[] = {{CodePage::cp437, "IBM437"}, {CodePage::cp866, "IBM866"}};
  for (const auto& p : pages) {
    const SystemConverter converter(p.name);
    // The skip returns from the whole test, so a page without a converter also ends the comparison
    // for a page after it.
    if (!converter.available()) GTEST_SKIP() << "no converter for " << p.name;
    for (int b = 0x20; b < 0x100; ++b) {
      // Converters give the delete control here, while the code page shows U+2302, which the
      // control test covers.
      if (b == 0x7F) continue;
      const std::optional<char32_t> reference = converter.convert(static_cast<unsigned char>(b));
      // This must be an ASSERT: the next statement dereferences the value.
      ASSERT_TRUE(reference.has_value()) << p.name << " byte " << b;
      EXPECT_EQ(glyphCodePoint(p.page, static_cast<unsigned char>(b)), *reference)
          << p.name << " byte " << b;
    }
  }
}

TEST(CodePage, EveryGlyphMapsBackToItsByte) {
  for (const CodePage page : kBothPages) {
    // Byte 0 is left out because its glyph is a blank, and a blank maps back to 0x20.
    for (int b = 1; b < 256; ++b) {
      const auto byte = static_cast<unsigned char>(b);
      EXPECT_EQ(byteForCodePoint(page, glyphCodePoint(page, byte)), byte) << "byte " << b;
    }
  }
}

TEST(CodePage, ReverseLookupOfControlsAndMissingGlyphs) {
  for (const CodePage page : kBothPages) {
    // Control code points map to the byte of the same number, although that byte's glyph has
    // another code point. Byte 0x01, for example, is found through U+263A.
    EXPECT_EQ(byteForCodePoint(page, 0x00), 0x00);
    EXPECT_EQ(byteForCodePoint(page, 0x0D), 0x0D);
    EXPECT_EQ(byteForCodePoint(page, 0x1B), 0x1B);
    EXPECT_EQ(byteForCodePoint(page, 0x7F), 0x7F);
    EXPECT_EQ(byteForCodePoint(page, U' '), 0x20);
    EXPECT_EQ(byteForCodePoint(page, U'\u263A'), 0x01);
    EXPECT_EQ(byteForCodePoint(page, U'\u00A0'), 0xFF);
    EXPECT_EQ(byteForCodePoint(page, U'\u20AC'), std::nullopt);  // the euro sign
  }
  EXPECT_EQ(byteForCodePoint(CodePage::cp437, U'\u00E9'), 0x82);
  EXPECT_EQ(byteForCodePoint(CodePage::cp866, U'\u00E9'), std::nullopt);
  EXPECT_EQ(byteForCodePoint(CodePage::cp866, U'\u044F'), 0xEF);
  EXPECT_EQ(byteForCodePoint(CodePage::cp437, U'\u044F'), std::nullopt);
}

// The pairs sit on both sides of each change of length: one byte to 0x7F, two to 0x7FF, three to
// 0xFFFF, then four. 0x263A splits into the bits 0010, 011000 and 111010, giving E2 98 BA.
TEST(CodePage, Utf8AtTheLengthBoundaries) {
  const struct {
    char32_t codePoint;
    std::string bytes;
  } cases[] = {
      {0x0041, "\x41"},
      {0x007F, "\x7F"},
      {0x0080, "\xC2\x80"},
      {0x07FF, "\xDF\xBF"},
      {0x0800, "\xE0\xA0\x80"},
      {0x263A, "\xE2\x98\xBA"},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
  };
  for (const auto& c : cases) {
    // The leading "x" proves that the bytes are appended and earlier content stays.
    std::string out = "x";
    appendUtf8(out, c.codePoint);
    EXPECT_EQ(out, "x" + c.bytes) << std::hex << static_cast<std::uint32_t>(c.codePoint);
  }
}

}  // namespace
}  // namespace zepra

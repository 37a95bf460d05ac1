#include "console/input_encoding.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/memory_streams.h"

namespace zepra {
namespace {

using testing::StringSource;

std::string bytes(std::initializer_list<unsigned> codes) {
  std::string out;
  for (const unsigned code : codes) out += static_cast<char>(code);
  return out;
}

std::string readAll(const std::string& input, CodePage page) {
  StringSource raw(input);
  MarkedInput marked(raw, page);
  std::string out;
  while (const std::optional<unsigned char> byte = marked.read()) out += static_cast<char>(*byte);
  // An ended input stays ended.
  EXPECT_FALSE(marked.read().has_value());
  return out;
}

TEST(MarkedInput, TheMarkTellsHowTheRestIsRead) {
  const struct {
    const char* what;
    std::string input;
    CodePage page;
    std::string expected;
  } cases[] = {
      {"no mark", "1\r\n0.5\r\n", CodePage::cp437, "1\r\n0.5\r\n"},
      {"empty", "", CodePage::cp437, ""},
      {"UTF-8 mark", bytes({0xEF, 0xBB, 0xBF}) + "1\r\n", CodePage::cp437, "1\r\n"},
      {"UTF-8 mark alone", bytes({0xEF, 0xBB, 0xBF}), CodePage::cp437, ""},
      // A mark is only a mark at the start; the UTF-8 bytes after it are
      // bytes of the code page as always.
      {"UTF-8 mark twice", bytes({0xEF, 0xBB, 0xBF, 0xEF, 0xBB, 0xBF}), CodePage::cp437,
       bytes({0xEF, 0xBB, 0xBF})},
      {"half a UTF-8 mark", bytes({0xEF, 0xBB, '1'}), CodePage::cp437, bytes({0xEF, 0xBB, '1'})},
      {"a third of one", bytes({0xEF, '1', 0xBB}), CodePage::cp437, bytes({0xEF, '1', 0xBB})},
      {"half a mark, ended", bytes({0xEF, 0xBB}), CodePage::cp437, bytes({0xEF, 0xBB})},
      {"FF alone", bytes({0xFF}), CodePage::cp437, bytes({0xFF})},
      {"FF FF", bytes({0xFF, 0xFF, '1'}), CodePage::cp437, bytes({0xFF, 0xFF, '1'})},
      {"FE then text", bytes({0xFE, '1'}), CodePage::cp437, bytes({0xFE, '1'})},
      {"UTF-16 little endian", bytes({0xFF, 0xFE, '1', 0, '\r', 0, '\n', 0}), CodePage::cp437, "1\r\n"},
      {"UTF-16 big endian", bytes({0xFE, 0xFF, 0, '1', 0, '\r', 0, '\n'}), CodePage::cp437, "1\r\n"},
      {"UTF-16 mark alone", bytes({0xFF, 0xFE}), CodePage::cp437, ""},
      // Each character becomes the byte of the code page with its glyph:
      // é is 82 in 437, Ж 86 and № FC in 866, the box corner C9 in both.
      {"437 glyphs", bytes({0xFF, 0xFE, 0xE9, 0x00, 0x54, 0x25, 0xA0, 0x00}), CodePage::cp437,
       bytes({0x82, 0xC9, 0xFF})},
      {"866 glyphs", bytes({0xFE, 0xFF, 0x04, 0x16, 0x21, 0x16, 0x25, 0x54}), CodePage::cp866,
       bytes({0x86, 0xFC, 0xC9})},
      // Control characters are the keys with their codes, as bytes are.
      {"controls", bytes({0xFF, 0xFE, 0x08, 0, 0x1B, 0, 0x7F, 0, 0, 0}), CodePage::cp437,
       bytes({0x08, 0x1B, 0x7F, 0x00})},
      // What the code page lacks is "?": the euro sign, Ж in 437, é in 866,
      // a character beyond the 16-bit range (a surrogate pair), a surrogate
      // without its pair, and a lone last byte.
      {"lacking", bytes({0xFF, 0xFE, 0xAC, 0x20, 0x16, 0x04, '1', 0}), CodePage::cp437, "??1"},
      {"lacking in 866", bytes({0xFF, 0xFE, 0xE9, 0x00}), CodePage::cp866, "?"},
      {"pair", bytes({0xFF, 0xFE, 0x3D, 0xD8, 0x00, 0xDE, '2', 0}), CodePage::cp437, "?2"},
      {"high then not low", bytes({0xFF, 0xFE, 0x3D, 0xD8, '3', 0}), CodePage::cp437, "?3"},
      {"high at the end", bytes({0xFF, 0xFE, 0x3D, 0xD8}), CodePage::cp437, "?"},
      {"high then a lone byte", bytes({0xFF, 0xFE, 0x3D, 0xD8, '4'}), CodePage::cp437, "??"},
      {"low alone", bytes({0xFE, 0xFF, 0xDE, 0x00, 0, '5'}), CodePage::cp437, "?5"},
      {"lone last byte", bytes({0xFF, 0xFE, '6', 0, '7'}), CodePage::cp437, "6?"},
      // A second mark is the character U+FEFF, which no code page has.
      {"UTF-16 mark twice", bytes({0xFF, 0xFE, 0xFF, 0xFE, '8', 0}), CodePage::cp437, "?8"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(readAll(c.input, c.page), c.expected) << c.what;
  }
}

// Nothing beyond the mark's bytes is read before it is asked for: a pipe
// whose writer waits for the question is not read ahead.
TEST(MarkedInput, ReadsNoFurtherThanAsked) {
  StringSource raw("12");
  MarkedInput marked(raw, CodePage::cp437);
  ASSERT_EQ(marked.read(), std::optional<unsigned char>('1'));
  ASSERT_EQ(raw.read(), std::optional<unsigned char>('2'));
}

}  // namespace
}  // namespace zepra

/*
 * Checks how the bytes at the front of a terminal's input are decoded into one result: a status, a
 * key and the number of bytes they take up. The tests list input rows with the full result
 * expected, build those results with small helpers and compare all three parts at once. decodeKey
 * sees input that may still grow, so it can answer needMore; decodeAfterTimeout is given the same
 * kind of bytes once no more are expected and has to settle them. The tests share only constant
 * data, so they can run in any order.
 */
#include "console/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace zepra {
namespace {

// Only a view: the span points into the caller's bytes, so a temporary string passed here must
// live until the decoder returns, which holds when both calls stand in one expression. A plain
// literal ends at its first 00 byte, so input containing 00 needs a string_view with an explicit
// length.
std::span<const unsigned char> bytesOf(std::string_view s) {
  return {reinterpret_cast<const unsigned char*>(s.data()), s.size()};
}

// Spells a result out for failure messages. The code is printed as a decimal number, so a control
// code such as 27 stays readable.
std::string describe(const DecodeResult& r) {
  return "status " + std::to_string(static_cast<int>(r.status)) + " name " +
         std::to_string(static_cast<int>(r.key.name)) + " code " + std::to_string(r.key.code) +
         " length " + std::to_string(r.length);
}

// The length counts the input bytes that belong to the key, not the bytes passed in: ESC [ A
// followed by xyz still has length 3.
DecodeResult key(Key k, std::size_t length) { return {DecodeStatus::key, k, length}; }
// The code stays 0 for keys that their name alone identifies. Function keys carry their number in
// it (F5 is 5) and altCharacter carries the character typed with Alt.
DecodeResult named(KeyName n, std::size_t length, unsigned char code = 0) {
  return key(Key::named(n, code), length);
}
// Here c is the byte in the code page and length the size of the input, which differ for UTF-8: é
// comes in as two bytes and is expected as character(0x82, 2).
DecodeResult character(unsigned char c, std::size_t length = 1) {
  return key(Key::character(c), length);
}

struct Row {
  std::string_view bytes;
  DecodeResult expected;
};

// The first value is the terminal's erase byte. With 7F there, byte 7F is expected as Backspace
// (8) and byte 08 as 127.
const KeyDecoderSetup kDebian{0x7F, CodePage::cp437};

// The second parameter of a sequence is 1 plus the modifier bits: Shift 1, Alt 2, Ctrl 4, Meta 8.
// So ESC [ 1 ; 5 D is Ctrl with the left arrow, 6 is Ctrl+Shift and 3 is Alt. The form ESC O 5 D
// carries the modifier without a first parameter. The row of fourteen nines holds a number too
// large for 32 bits, and must give a key without a function rather than wrap round to a known one.
TEST(KeyDecoderTest, SequencesOfXtermTmuxAndTheLinuxConsole) {
  // Literals such as "\x1b" "a" are split because a hex escape takes in every hex digit behind it;
  // joined, the a would become part of the escape.
  const std::vector<Row> rows = {
      {"\x1b[A", named(KeyName::up, 3)},
      {"\x1b[B", named(KeyName::down, 3)},
      {"\x1b[C", named(KeyName::right, 3)},
      {"\x1b[D", named(KeyName::left, 3)},
      {"\x1bOA", named(KeyName::up, 3)},
      {"\x1bOD", named(KeyName::left, 3)},
      {"\x1b[H", named(KeyName::home, 3)},
      {"\x1b[F", named(KeyName::end, 3)},
      {"\x1bOH", named(KeyName::home, 3)},
      {"\x1bOF", named(KeyName::end, 3)},
      {"\x1b[1~", named(KeyName::home, 4)},
      {"\x1b[4~", named(KeyName::end, 4)},
      {"\x1b[7~", named(KeyName::home, 4)},
      {"\x1b[8~", named(KeyName::end, 4)},
      {"\x1b[2~", named(KeyName::insert, 4)},
      {"\x1b[3~", named(KeyName::del, 4)},
      {"\x1b[5~", named(KeyName::pageUp, 4)},
      {"\x1b[6~", named(KeyName::pageDown, 4)},
      {"\x1b[Z", named(KeyName::shiftTab, 3)},
      // Ctrl with the grey keys.
      {"\x1b[1;5D", named(KeyName::ctrlLeft, 6)},
      {"\x1b[1;5C", named(KeyName::ctrlRight, 6)},
      {"\x1b[1;5H", named(KeyName::ctrlHome, 6)},
      {"\x1b[1;5F", named(KeyName::ctrlEnd, 6)},
      {"\x1b[5;5~", named(KeyName::ctrlPageUp, 6)},
      {"\x1b[6;5~", named(KeyName::ctrlPageDown, 6)},
      {"\x1b[1;6D", named(KeyName::ctrlLeft, 6)},  // Ctrl+Shift
      {"\x1bO5D", named(KeyName::ctrlLeft, 4)},
      // Shift alone changes nothing; Alt, and Ctrl where the PC has no use
      // for it, give a key without a function.
      {"\x1b[1;2D", named(KeyName::left, 6)},
      {"\x1b[1;2H", named(KeyName::home, 6)},
      {"\x1b[1;3D", named(KeyName::other, 6)},
      {"\x1b[1;9C", named(KeyName::other, 6)},  // Meta
      {"\x1b[1;5A", named(KeyName::other, 6)},
      {"\x1b[3;5~", named(KeyName::other, 6)},
      // Function keys.
      {"\x1bOP", named(KeyName::function, 3, 1)},
      {"\x1bOS", named(KeyName::function, 3, 4)},
      {"\x1b[11~", named(KeyName::function, 5, 1)},
      {"\x1b[14~", named(KeyName::function, 5, 4)},
      {"\x1b[15~", named(KeyName::function, 5, 5)},
      {"\x1b[17~", named(KeyName::function, 5, 6)},
      {"\x1b[21~", named(KeyName::function, 5, 10)},
      {"\x1b[23~", named(KeyName::function, 5, 11)},
      {"\x1b[24~", named(KeyName::function, 5, 12)},
      {"\x1b[[A", named(KeyName::function, 4, 1)},
      {"\x1b[[E", named(KeyName::function, 4, 5)},
      {"\x1b[1;2P", named(KeyName::modifiedFunction, 6, 1)},
      {"\x1b[1;5S", named(KeyName::modifiedFunction, 6, 4)},
      {"\x1b[15;5~", named(KeyName::modifiedFunction, 7, 5)},
      {"\x1b[24;3~", named(KeyName::modifiedFunction, 7, 12)},
      {"\x1bO2P", named(KeyName::modifiedFunction, 4, 1)},
      // No F16, F22 (the gaps of the numbering), Pause of the Linux console,
      // private and unknown sequences: keys without a function.
      {"\x1b[16~", named(KeyName::other, 5)},
      {"\x1b[22~", named(KeyName::other, 5)},
      {"\x1b[P", named(KeyName::other, 3)},
      {"\x1b[?1;2c", named(KeyName::other, 7)},
      {"\x1b[ q", named(KeyName::other, 4)},
      {"\x1b[[Z", named(KeyName::other, 4)},
      {"\x1bOj", named(KeyName::other, 3)},
      {"\x1b[99999999999999~", named(KeyName::other, 17)},
      // Bracketed paste markers are skipped.
      {"\x1b[200~", {DecodeStatus::pasteStart, Key{}, 6}},
      {"\x1b[201~", {DecodeStatus::pasteEnd, Key{}, 6}},
      // Alt with a letter or a key of the top row; other Alt chords.
      {"\x1b" "a", named(KeyName::altCharacter, 2, 'a')},
      {"\x1bZ", named(KeyName::altCharacter, 2, 'Z')},
      {"\x1b" "1", named(KeyName::altCharacter, 2, '1')},
      {"\x1b" "0", named(KeyName::altCharacter, 2, '0')},
      {"\x1b-", named(KeyName::altCharacter, 2, '-')},
      {"\x1b=", named(KeyName::altCharacter, 2, '=')},
      {"\x1b,", named(KeyName::other, 2)},
      {"\x1b\x7f", named(KeyName::other, 2)},
      {"\x1b\r", named(KeyName::other, 2)},
      {"\x1b\xc3\xa9", named(KeyName::other, 3)},
      // Esc Esc: the first is a lone Esc.
      {"\x1b\x1b[A", character(27)},
      // Only the first key counts.
      {"\x1b[Axyz", named(KeyName::up, 3)},
  };
  for (const Row& row : rows) {
    const DecodeResult got = decodeKey(bytesOf(row.bytes), kDebian);
    // The copy into a std::string keeps the row's full length, so a 00 byte is shown too.
    // EXPECT_EQ lets the loop go on, and the message tells which row failed.
    EXPECT_EQ(got, row.expected) << "bytes " << testing::PrintToString(std::string(row.bytes))
                                 << ": " << describe(got);
  }
}

TEST(KeyDecoderTest, SingleBytes) {
  // The row for byte 00 gives its length explicitly; as a plain literal it would be empty input,
  // which can only ask for more.
  const std::vector<Row> rows = {
      {std::string_view("\0", 1), named(KeyName::ctrl2, 1)},
      {"\x01", character(1)},   // Ctrl+A
      {"\x03", character(3)},   // Ctrl+C with the terminal's ISIG off
      {"\x09", character(9)},   // Tab
      {"\x0a", character(10)},  // Ctrl+J
      {"\x0d", character(13)},  // Enter
      {"\x1a", character(26)},  // Ctrl+Z
      {"\x1c", character(28)},  // Ctrl+backslash
      {"\x1d", character(29)},  // Ctrl+right bracket
      {"\x1f", character(31)},
      {" ", character(' ')},
      {"~", character('~')},
      {"a", character('a')},
      {"\x7f", character(8)},    // erase character: Backspace
      {"\x08", character(127)},  // the other one: Ctrl+Backspace
  };
  for (const Row& row : rows) {
    const DecodeResult got = decodeKey(bytesOf(row.bytes), kDebian);
    EXPECT_EQ(got, row.expected) << "bytes " << testing::PrintToString(std::string(row.bytes))
                                 << ": " << describe(got);
  }
}

TEST(KeyDecoderTest, EraseCharacterDecidesWhichByteIsBackspace) {
  // The reverse of kDebian: now 08 is Backspace and 7F gives 127.
  const KeyDecoderSetup eraseIsCtrlH{0x08, CodePage::cp437};
  EXPECT_EQ(decodeKey(bytesOf("\x08"), eraseIsCtrlH), character(8));
  EXPECT_EQ(decodeKey(bytesOf("\x7f"), eraseIsCtrlH), character(127));
  // No erase character at all (disabled): each byte is its own key, and
  // 00 stays Ctrl+2.
  const KeyDecoderSetup noErase{0x00, CodePage::cp437};
  EXPECT_EQ(decodeKey(bytesOf("\x08"), noErase), character(8));
  EXPECT_EQ(decodeKey(bytesOf("\x7f"), noErase), character(127));
  // The erase value 00 means there is none, so it must not be matched against an incoming 00 byte
  // and turn Ctrl+2 into Backspace.
  EXPECT_EQ(decodeKey(bytesOf(std::string_view("\0", 1)), noErase), named(KeyName::ctrl2, 1));
}

// Each row goes from UTF-8 to a code point to a byte of the code page. C3 A9 gives (3 << 6) | 0x29
// = E9, which is é: byte 82 in code page 437, and absent from 866, where the same two bytes are
// skipped.
TEST(KeyDecoderTest, Utf8CharactersBecomeCodePageBytes) {
  const KeyDecoderSetup english{0x7F, CodePage::cp437};
  const KeyDecoderSetup russian{0x7F, CodePage::cp866};
  struct Utf8Row {
    std::string_view bytes;
    // A reference to one of the two setups above, which therefore have to be declared before the
    // rows and outlive them.
    const KeyDecoderSetup& setup;
    DecodeResult expected;
  };
  // A valid character that the page lacks is skipped, not invalid, and its whole length is taken.
  // The 2 fits only the two-byte characters; the four-byte emoji spells out its own result.
  const DecodeResult notInPage{DecodeStatus::skipped, Key{}, 2};
  const std::vector<Utf8Row> rows = {
      {"\xc3\xa9", english, character(0x82, 2)},      // é
      {"\xce\xb1", english, character(0xE0, 2)},      // α: E0 is an ordinary character
      {"\xe2\x89\xa1", english, character(0xF0, 3)},  // ≡: F0 too
      {"\xe2\x96\x88", english, character(0xDB, 3)},  // full block
      {"\xc2\xa0", english, character(0xFF, 2)},      // no-break space
      {"\xd0\x90", russian, character(0x80, 2)},      // А
      {"\xd1\x80", russian, character(0xE0, 2)},      // р
      {"\xd0\x81", russian, character(0xF0, 2)},      // Ё
      {"\xe2\x84\x96", russian, character(0xFC, 3)},  // №
      {"\xd0\x90", english, notInPage},
      {"\xc3\xa9", russian, notInPage},
      {"\xf0\x9f\x98\x80", english, {DecodeStatus::skipped, Key{}, 4}},  // emoji
      // The glyph of a control position gives that control code.
      {"\xe2\x98\xba", english, character(1, 3)},   // ☺
      {"\xe2\x8c\x82", english, character(127, 3)},  // ⌂
  };
  for (const Utf8Row& row : rows) {
    const DecodeResult got = decodeKey(bytesOf(row.bytes), row.setup);
    EXPECT_EQ(got, row.expected) << "bytes " << testing::PrintToString(std::string(row.bytes))
                                 << ": " << describe(got);
  }
}

// A read may end in the middle of a key, so a cut sequence must not be reported as a key or as an
// error. A single ESC counts as cut too, since it may begin a longer sequence.
TEST(KeyDecoderTest, EveryProperPrefixNeedsMore) {
  const std::vector<std::string_view> sequences = {
      "\x1b[A",   "\x1bOP",   "\x1b[1;5D", "\x1b[15;5~", "\x1b[200~",
      "\x1b[[A",  "\x1b" "a", "\xc3\xa9",  "\xe2\x89\xa1", "\xf0\x9f\x98\x80",
      "\x1b\xc3\xa9",
  };
  for (const std::string_view s : sequences) {
    // Starts at 0, so empty input is covered, and stops one byte short of the whole: ESC [ A is
    // tried with 0, 1 and 2 bytes.
    for (std::size_t n = 0; n < s.size(); ++n) {
      const DecodeResult got = decodeKey(bytesOf(s.substr(0, n)), kDebian);
      EXPECT_EQ(got.status, DecodeStatus::needMore)
          << testing::PrintToString(std::string(s)) << " cut at " << n << ": " << describe(got);
    }
    // The complete sequence must be settled; otherwise a decoder that waits for ever would pass
    // the loop above.
    EXPECT_NE(decodeKey(bytesOf(s), kDebian).status, DecodeStatus::needMore);
  }
}

// The length shows where decoding can start again. E2 89 before an a drops 2 bytes and keeps the
// a; ESC [ 1 before ESC [ A drops 3 and leaves a whole up arrow. Sequences with the right shape
// but a forbidden value go as a whole: F4 90 80 80 works out to 110000 hex, just above the last
// code point, and all 4 bytes are dropped.
TEST(KeyDecoderTest, InvalidBytesAreDroppedUpToTheFirstThatCouldStartAKey) {
  const std::vector<Row> rows = {
      {"\x80", {DecodeStatus::invalid, Key{}, 1}},          // stray continuation
      {"\xc0\x80", {DecodeStatus::invalid, Key{}, 1}},      // overlong lead
      {"\xff", {DecodeStatus::invalid, Key{}, 1}},
      {"\xc3" "a", {DecodeStatus::invalid, Key{}, 1}},      // cut by ASCII
      {"\xe2\x89" "a", {DecodeStatus::invalid, Key{}, 2}},
      {"\xe0\x80\x80", {DecodeStatus::invalid, Key{}, 3}},  // overlong
      {"\xed\xa0\x80", {DecodeStatus::invalid, Key{}, 3}},  // surrogate
      {"\xf4\x90\x80\x80", {DecodeStatus::invalid, Key{}, 4}},  // above U+10FFFF
      {"\x1b[1\x1b[A", {DecodeStatus::invalid, Key{}, 3}},  // ESC inside a sequence
      {"\x1b[\x0d", {DecodeStatus::invalid, Key{}, 2}},
      {"\x1b[[\x0d", {DecodeStatus::invalid, Key{}, 3}},
      {"\x1bO\x0d", {DecodeStatus::invalid, Key{}, 2}},
      {"\x1b\xc3" "a", character(27)},  // Esc, then the bad byte on its own
  };
  for (const Row& row : rows) {
    const DecodeResult got = decodeKey(bytesOf(row.bytes), kDebian);
    EXPECT_EQ(got, row.expected) << "bytes " << testing::PrintToString(std::string(row.bytes))
                                 << ": " << describe(got);
  }
  // A sequence that never ends is given up at its maximum length.
  const std::string endless = "\x1b[" + std::string(kMaxSequenceLength, '1');
  // One byte below the limit the sequence may still be completed, so the decoder goes on waiting.
  EXPECT_EQ(decodeKey(bytesOf(endless.substr(0, kMaxSequenceLength - 1)), kDebian).status,
            DecodeStatus::needMore);
  // The input is two bytes longer than the limit, ESC [ and then kMaxSequenceLength digits, and
  // the expected length covers all of it, not just the bytes up to the limit.
  EXPECT_EQ(decodeKey(bytesOf(endless), kDebian),
            (DecodeResult{DecodeStatus::invalid, Key{}, endless.size()}));
}

// The first five rows are beginnings that decodeKey would wait on. What can be read as typed keys
// becomes one: ESC alone is Esc, and ESC O is Alt+O. A sequence already into its parameters, or a
// cut UTF-8 character, is dropped whole as invalid.
TEST(KeyDecoderTest, TimeoutSettlesWhatStillNeedsMore) {
  const std::vector<Row> rows = {
      {"\x1b", character(27)},
      {"\x1bO", named(KeyName::altCharacter, 2, 'O')},
      {"\x1b[", named(KeyName::other, 2)},
      {"\x1b[1;5", {DecodeStatus::invalid, Key{}, 5}},
      {"\xe2\x89", {DecodeStatus::invalid, Key{}, 2}},
      // Complete keys are not changed by the timeout.
      {"\x1b[A", named(KeyName::up, 3)},
      {"\x1b\x1b", character(27)},
      {"a", character('a')},
  };
  for (const Row& row : rows) {
    const DecodeResult got = decodeAfterTimeout(bytesOf(row.bytes), kDebian);
    EXPECT_EQ(got, row.expected) << "bytes " << testing::PrintToString(std::string(row.bytes))
                                 << ": " << describe(got);
  }
  // With no bytes there is nothing to settle, so even the timeout yields no key.
  EXPECT_EQ(decodeAfterTimeout({}, kDebian).status, DecodeStatus::needMore);
}

}  // namespace
}  // namespace zepra

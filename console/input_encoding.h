#pragma once
// The encoding of a redirected standard input, told by a mark at its very
// start, as editors and shells on Windows write one (Notepad's "UTF-8 with
// BOM", PowerShell 5's `>` and Out-File in UTF-16):
//   EF BB BF  UTF-8: the mark is skipped, the rest is read as bytes;
//   FF FE     UTF-16, little endian, and
//   FE FF     UTF-16, big endian: the rest is read as UTF-16 and each
//             character becomes the byte of the edition's code page with
//             that glyph; a character the code page lacks (and a surrogate
//             without its pair, or a last lone byte) becomes "?", which
//             makes the answer that holds it refused.
// Anything else is read as the bytes it is, the first ones included (a
// start that only looks like a mark's beginning, EF BB 31, too). The same
// on every platform, so that every build reads a file alike.

#include <array>
#include <cstddef>
#include <optional>

#include "console/byte_stream.h"
#include "console/code_page.h"

namespace zepra {

class MarkedInput final : public ByteSource {
 public:
  MarkedInput(ByteSource& raw, CodePage page) : raw_(raw), page_(page) {}

  std::optional<unsigned char> read() override;

 private:
  enum class Form { unknown, bytes, utf16LittleEndian, utf16BigEndian };

  // Reads the first bytes, as far as they may be a mark.
  void findMark();
  std::optional<unsigned char> readRaw();
  std::optional<unsigned char> readUtf16();
  // One 16-bit unit, or nothing at the end (loneByte_ set when the input
  // ended after one byte of a unit).
  std::optional<char16_t> readUnit();

  ByteSource& raw_;
  CodePage page_;
  Form form_ = Form::unknown;
  // Bytes read while looking for a mark that was not there, to be given
  // out first.
  std::array<unsigned char, 3> held_{};
  std::size_t heldCount_ = 0;
  std::size_t heldNext_ = 0;
  // A unit read after a high surrogate that was not its low one.
  std::optional<char16_t> nextUnit_;
  bool ended_ = false;
  bool loneByte_ = false;
};

}  // namespace zepra

#pragma once
// Rows of answers from a CSV or TSV text.
//
// - CSV as RFC 4180 has it: fields apart by commas, a field in double quotes
//   may hold commas and doubled quotes (""); the text is TSV (fields apart by
//   tabs, no quoting) when its first row holds a tab. A quoted field ends on
//   its row: an answer holds no line end.
// - Rows end with LF or CR LF; a UTF-8 mark at the start is skipped; after
//   a UTF-16 mark (PowerShell 5's `>` and Out-File) the text is read as
//   zepra reads such an answer file (console/input_encoding.h): each
//   character the byte of code page 437 with its glyph, one it lacks "?"
//   (which makes its answer refused); the end of the text ends the last row
//   with or without a line end.
// - The first row is a header, and skipped, when none of its fields reads as
//   a number by the answer grammar and one of them holds a letter
//   ("inductance,wire,form").
// - A row must have three fields: inductance (mH), wire diameter and form
//   diameter (mm), each kept exactly as written (blanks too).
//
// A bad row is kept in its place with what is wrong: a wrong number of
// fields, an unterminated quote, text after a closing quote, an empty or
// blank row, a NUL byte, a field longer than kMaxFieldBytes.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "table/design_row.h"

namespace zepra::table {

// Longer fields are not kept: an answer has at most 255 characters.
inline constexpr std::size_t kMaxFieldBytes = 4096;

struct InputRow {
  RowAnswers answers;
  // Empty for a row of three fields; otherwise what is wrong, with its place:
  // "rows.csv: row 7, field 2: a NUL byte".
  std::string error;
};

// The rows of one text. The text is split into rows at once (a row is a
// line: no field holds a line end); each row's fields are read when it is
// asked for, so that threads can read rows at the same time.
class InputTable {
 public:
  // `name` names the text in the errors ("-" is shown as "standard input").
  InputTable(std::string text, std::string_view name);

  std::size_t rowCount() const { return lines_.size(); }
  // Row `index` (from 0, the header not counted). Safe on any threads at once.
  InputRow row(std::size_t index) const;

 private:
  struct Line {
    std::size_t begin, end;  // the row's bytes, without its line end
  };
  std::string text_;
  std::string shownName_;
  bool tabs_ = false;
  std::size_t firstRowNumber_ = 1;  // 2 when a header is skipped
  std::vector<Line> lines_;
};

// Every row of `text` at once.
std::vector<InputRow> readInputRows(std::string_view text, std::string_view name);

}  // namespace zepra::table

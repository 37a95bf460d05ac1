#pragma once
// A table's rows as text.
//
// Columns: target_mh, wire_mm, form_mm (the answers as given), the ten
// figures (figureName), status (statusName) and detail. A figure is empty
// (null in JSON Lines) unless the row was designed.
//   csv    RFC 4180: a field is quoted when it holds a comma, a quote, a
//          blank at either end or a control character; line ends CR LF.
//   tsv    tab apart; a tab or line end in an answer is written as a blank.
//   jsonl  one object a row, the figures as JSON numbers.
//   plain  the columns aligned for reading on a terminal.

#include <string>
#include <string_view>

#include "table/design_row.h"
#include "table/figure_text.h"
#include "table/options.h"

namespace zepra::table {

struct OutputStyle {
  OutputFormat format = OutputFormat::csv;
  FigureStyle figures = FigureStyle::report;
  std::string_view lineEnd = "\n";  // CSV always writes CR LF
};

// The header row with its line end; empty for JSON Lines.
std::string headerText(const OutputStyle& style);

// One row with its line end.
std::string rowText(const OutputStyle& style, const RowAnswers& answers, const RowOutcome& outcome);
// The same appended to `text` (a buffer kept from row to row needs no new
// memory once it is large enough).
void appendRowText(std::string& text, const OutputStyle& style, const RowAnswers& answers,
                   const RowOutcome& outcome);

}  // namespace zepra::table

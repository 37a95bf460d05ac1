/*
 * Writes the header and the rows of a table in four formats. For CSV, TSV and the plain table,
 * headerText and appendRowText feed cells one by one to a RowCells, which adds the separators,
 * quoting or padding that the format needs. JSON Lines has no header and takes its own path in
 * appendRowText, with the column names as keys. All paths share one column order, so columnNames,
 * kPlainWidths and the sequence of cells must change together.
 */
#include "table/row_output.h"

#include <array>
#include <cstdio>

namespace zepra::table {
namespace {

// Three answers, the figures, then status and detail.
constexpr std::size_t kColumns = 3 + kFigureCount + 2;

std::array<std::string, kColumns> columnNames() {
  std::array<std::string, kColumns> names;
  names[0] = "target_mh";
  names[1] = "wire_mm";
  names[2] = "form_mm";
  for (std::size_t index = 0; index < kFigureCount; ++index)
    names[3 + index] = figureName(static_cast<Figure>(index));
  names[3 + kFigureCount] = "status";
  names[4 + kFigureCount] = "detail";
  return names;
}

// The width of each column of the plain table.
constexpr std::array<std::size_t, kColumns> kPlainWidths{10, 8, 8,  6,  5,  15, 19, 16,
                                                         8,  9, 13, 13, 14, 10, 0};

// The line end chosen in the style does not apply to CSV.
std::string_view lineEndOf(const OutputStyle& style) {
  return style.format == OutputFormat::csv ? std::string_view("\r\n") : style.lineEnd;
}

void appendCsvField(std::string& text, std::string_view field) {
  // front() and back() need a non-empty field, so emptiness is tested first; an empty field goes
  // unquoted.
  bool quote = !field.empty() && (field.front() == ' ' || field.back() == ' ');
  // The cast matters where char is signed: bytes from 0x80 up would be negative and pass for
  // control characters.
  for (const char byte : field)
    if (byte == ',' || byte == '"' || static_cast<unsigned char>(byte) < 0x20) quote = true;
  if (!quote) {
    text += field;
    return;
  }
  text += '"';
  for (const char byte : field) {
    // Inner quotes are doubled: a "b" is written as "a ""b""".
    if (byte == '"') text += '"';
    text += byte;
  }
  text += '"';
}

// Replaces byte for byte, so a CR LF inside a field becomes two blanks.
void appendTsvField(std::string& text, std::string_view field) {
  for (const char byte : field) text += byte == '\t' || byte == '\n' || byte == '\r' ? ' ' : byte;
}

void appendJsonString(std::string& json, std::string_view text) {
  json += '"';
  for (const char byte : text) {
    const auto code = static_cast<unsigned char>(byte);
    if (byte == '"' || byte == '\\') {
      json += '\\';
      json += byte;
    } else if (code < 0x20 || code == 0x7F || code >= 0x80) {
      // Bytes above ASCII as the Latin-1 characters they would be: the
      // answers are bytes, and every byte string stays valid JSON.
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", code);
      json += escape;
    } else {
      json += byte;
    }
  }
  json += '"';
}

// A row's cells appended one after another to a text, in the style's form.
class RowCells {
 public:
  // The text may already hold earlier rows; rowStart_ marks where this one begins. Both references
  // must outlive the object.
  RowCells(const OutputStyle& style, std::string& text)
      : style_(style), text_(text), rowStart_(text.size()) {}

  // Call it once for each column, in order: column_ picks the width, the alignment and whether a
  // separator comes first.
  void add(std::string_view cell) {
    if (style_.format == OutputFormat::plain) {
      // The last column is written without padding, since nothing follows it.
      if (column_ + 1 < kColumns) {
        // Answers and status to the left, figures to the right.
        const std::size_t width = kPlainWidths[column_];
        // A cell wider than its column is not cut; it pushes the rest of the row to the right,
        // still one blank apart. "100" in the first column, of width 10, gets seven blanks of
        // padding.
        const std::size_t pad = cell.size() < width ? width - cell.size() : 0;
        const bool right = column_ >= 3 && column_ < 3 + kFigureCount;
        if (right) text_.append(pad, ' ');
        text_ += cell;
        if (!right) text_.append(pad, ' ');
        text_ += ' ';
      } else {
        text_ += cell;
      }
    } else {
      if (column_ > 0) text_ += style_.format == OutputFormat::csv ? ',' : '\t';
      if (style_.format == OutputFormat::csv) {
        appendCsvField(text_, cell);
      } else {
        appendTsvField(text_, cell);
      }
    }
    ++column_;
  }

  // An empty detail leaves the status column's padding at the end of the row. It is trimmed before
  // the line end is added, and no further back than this row's start.
  void end() {
    if (style_.format == OutputFormat::plain) {
      while (text_.size() > rowStart_ && text_.back() == ' ') text_.pop_back();
    }
    text_ += lineEndOf(style_);
  }

 private:
  const OutputStyle& style_;
  std::string& text_;
  std::size_t rowStart_;
  std::size_t column_ = 0;
};

}  // namespace

std::string headerText(const OutputStyle& style) {
  if (style.format == OutputFormat::jsonLines) return {};
  std::string text;
  RowCells cells(style, text);
  for (const std::string& name : columnNames()) cells.add(name);
  cells.end();
  return text;
}

void appendRowText(std::string& text, const OutputStyle& style, const RowAnswers& answers,
                   const RowOutcome& outcome) {
  const bool designed = outcome.status == RowStatus::designed;
  if (style.format == OutputFormat::jsonLines) {
    // Built at the first JSON row and kept for all later ones.
    static const std::array<std::string, kColumns> names = columnNames();
    text += '{';
    // Column names are written unescaped, so none may hold a quote, a backslash or a control
    // character.
    const auto key = [&](std::size_t column) {
      if (column > 0) text += ',';
      text += '"';
      text += names[column];
      text += "\":";
    };
    key(0), appendJsonString(text, answers.inductanceMh);
    key(1), appendJsonString(text, answers.wireDiameterMm);
    key(2), appendJsonString(text, answers.formDiameterMm);
    for (std::size_t index = 0; index < kFigureCount; ++index) {
      key(3 + index);
      // Written without quotes, as a JSON number; this is where the zero that reportFigureText
      // puts before a leading point is needed, as JSON does not allow ".5".
      text += designed ? figureText(outcome.figures[index], style.figures) : "null";
    }
    key(3 + kFigureCount), appendJsonString(text, statusName(outcome.status));
    key(4 + kFigureCount), appendJsonString(text, outcome.detail);
    text += '}';
    text += lineEndOf(style);
    return;
  }
  RowCells cells(style, text);
  cells.add(answers.inductanceMh);
  cells.add(answers.wireDiameterMm);
  cells.add(answers.formDiameterMm);
  // Rows that were not designed still get their empty cells, which keeps status and detail in
  // their columns.
  for (std::size_t index = 0; index < kFigureCount; ++index)
    cells.add(designed ? figureText(outcome.figures[index], style.figures) : std::string());
  cells.add(statusName(outcome.status));
  cells.add(outcome.detail);
  cells.end();
}

std::string rowText(const OutputStyle& style, const RowAnswers& answers,
                    const RowOutcome& outcome) {
  std::string text;
  appendRowText(text, style, answers, outcome);
  return text;
}

}  // namespace zepra::table

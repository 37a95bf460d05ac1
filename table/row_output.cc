#include "table/row_output.h"

#include <array>
#include <cstdio>

namespace zepra::table {
namespace {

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

std::string lineEndOf(const OutputStyle& style) {
  return style.format == OutputFormat::csv ? std::string("\r\n") : std::string(style.lineEnd);
}

std::string csvField(std::string_view text) {
  bool quote = !text.empty() && (text.front() == ' ' || text.back() == ' ');
  for (const char byte : text)
    if (byte == ',' || byte == '"' || static_cast<unsigned char>(byte) < 0x20) quote = true;
  if (!quote) return std::string(text);
  std::string field = "\"";
  for (const char byte : text) {
    if (byte == '"') field += '"';
    field += byte;
  }
  return field + '"';
}

std::string tsvField(std::string_view text) {
  std::string field(text);
  for (char& byte : field)
    if (byte == '\t' || byte == '\n' || byte == '\r') byte = ' ';
  return field;
}

std::string jsonString(std::string_view text) {
  std::string json = "\"";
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
  return json + '"';
}

std::string joined(const OutputStyle& style, const std::array<std::string, kColumns>& cells) {
  std::string text;
  for (std::size_t index = 0; index < kColumns; ++index) {
    if (style.format == OutputFormat::plain) {
      std::string cell = cells[index];
      const std::size_t width = kPlainWidths[index];
      if (index + 1 < kColumns) {
        // Answers and status to the left, figures to the right.
        const bool right = index >= 3 && index < 3 + kFigureCount;
        if (cell.size() < width) cell.insert(right ? 0 : cell.size(), width - cell.size(), ' ');
        text += cell;
        text += ' ';
      } else {
        text += cell;
      }
      continue;
    }
    if (index > 0) text += style.format == OutputFormat::csv ? ',' : '\t';
    text += style.format == OutputFormat::csv ? csvField(cells[index]) : tsvField(cells[index]);
  }
  if (style.format == OutputFormat::plain) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
  }
  return text + lineEndOf(style);
}

}  // namespace

std::string headerText(const OutputStyle& style) {
  if (style.format == OutputFormat::jsonLines) return {};
  return joined(style, columnNames());
}

std::string rowText(const OutputStyle& style, const RowAnswers& answers,
                    const RowOutcome& outcome) {
  const bool designed = outcome.status == RowStatus::designed;
  if (style.format == OutputFormat::jsonLines) {
    static const std::array<std::string, kColumns> names = columnNames();
    std::string text = "{";
    const auto key = [&](std::size_t column) {
      if (column > 0) text += ',';
      text += '"' + names[column] + "\":";
    };
    key(0), text += jsonString(answers.inductanceMh);
    key(1), text += jsonString(answers.wireDiameterMm);
    key(2), text += jsonString(answers.formDiameterMm);
    for (std::size_t index = 0; index < kFigureCount; ++index) {
      key(3 + index);
      text += designed ? figureText(outcome.figures[index], style.figures) : "null";
    }
    key(3 + kFigureCount), text += jsonString(statusName(outcome.status));
    key(4 + kFigureCount), text += jsonString(outcome.detail);
    return text + "}" + lineEndOf(style);
  }
  std::array<std::string, kColumns> cells;
  cells[0] = answers.inductanceMh;
  cells[1] = answers.wireDiameterMm;
  cells[2] = answers.formDiameterMm;
  if (designed)
    for (std::size_t index = 0; index < kFigureCount; ++index)
      cells[3 + index] = figureText(outcome.figures[index], style.figures);
  cells[3 + kFigureCount] = statusName(outcome.status);
  cells[4 + kFigureCount] = outcome.detail;
  return joined(style, cells);
}

}  // namespace zepra::table

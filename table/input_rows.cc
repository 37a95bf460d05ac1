#include "table/input_rows.h"

#include "console/answer_parser.h"

namespace zepra::table {
namespace {

struct Record {
  std::vector<std::string> fields;
  std::string error;  // without the place
  std::size_t errorField = 0;  // 1-based, 0 for the row as a whole
};

// One row from `text` at `at`, which it moves past the row's line end.
Record readRecord(std::string_view text, std::size_t& at, bool tabs) {
  Record record;
  const char separator = tabs ? '\t' : ',';
  const auto fail = [&](std::string message) {
    if (record.error.empty()) {
      record.error = std::move(message);
      record.errorField = record.fields.size() + 1;  // the field being read
    }
  };
  std::string field;
  bool tooLong = false;
  const auto add = [&](char byte) {
    if (byte == '\0') fail("a NUL byte");
    if (field.size() < kMaxFieldBytes) {
      field.push_back(byte);
    } else if (!tooLong) {
      tooLong = true;
      fail("a field longer than " + std::to_string(kMaxFieldBytes) + " bytes");
    }
  };
  const auto endField = [&] {
    record.fields.push_back(std::move(field));
    field.clear();
    tooLong = false;
  };
  const auto atLineEnd = [&](std::size_t index) {
    return index >= text.size() || text[index] == '\n' ||
           (text[index] == '\r' && (index + 1 == text.size() || text[index + 1] == '\n'));
  };
  bool quoted = false;
  bool fieldStart = true;
  bool afterQuote = false;  // a quoted field's closing quote was read
  while (!atLineEnd(at)) {
    const char byte = text[at++];
    if (fieldStart) {
      fieldStart = false;
      if (!tabs && byte == '"') {
        quoted = true;
        continue;
      }
    }
    if (quoted) {
      if (byte != '"') {
        add(byte);
      } else if (at < text.size() && text[at] == '"') {
        ++at;
        add('"');
      } else {
        quoted = false;
        afterQuote = true;
      }
      continue;
    }
    if (byte == separator) {
      endField();
      fieldStart = true;
      afterQuote = false;
      continue;
    }
    if (afterQuote) {
      fail("text after a closing quote");
      continue;
    }
    add(byte);
  }
  if (quoted) fail("an unterminated quote");
  endField();
  if (at < text.size()) at += text[at] == '\r' ? 2 : 1;  // past a final lone CR too
  return record;
}

bool isBlank(const Record& record) {
  if (record.fields.size() != 1) return false;
  for (const char byte : record.fields.front())
    if (byte != ' ' && byte != '\t' && byte != '\r') return false;
  return true;
}

bool isHeader(const Record& record) {
  bool letter = false;
  for (const std::string& field : record.fields) {
    if (!parseAnswer(field).refusal) return false;
    for (const char byte : field)
      if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z')) letter = true;
  }
  return letter;
}

}  // namespace

std::vector<InputRow> readInputRows(std::string_view text, std::string_view name) {
  std::vector<InputRow> rows;
  const std::string shownName = name == "-" ? std::string("standard input") : std::string(name);
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  const std::size_t firstLineEnd = text.find('\n');
  const bool tabs = text.substr(0, firstLineEnd).find('\t') != std::string_view::npos;
  std::size_t at = 0;
  for (std::size_t rowNumber = 1; at < text.size(); ++rowNumber) {
    Record record = readRecord(text, at, tabs);
    if (rowNumber == 1 && record.error.empty() && isHeader(record)) continue;
    InputRow row;
    std::string place = shownName + ": row " + std::to_string(rowNumber);
    if (record.error.empty()) {
      if (isBlank(record)) {
        record.error = record.fields.front().empty() ? "an empty row" : "a blank row";
      } else if (record.fields.size() != 3) {
        record.error = "3 fields expected (inductance, wire, form), " +
                       std::to_string(record.fields.size()) + " found";
      }
      record.errorField = 0;
    }
    if (!record.error.empty()) {
      if (record.errorField > 0) place += ", field " + std::to_string(record.errorField);
      row.error = place + ": " + record.error;
    } else {
      row.answers = {std::move(record.fields[0]), std::move(record.fields[1]),
                     std::move(record.fields[2])};
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace zepra::table

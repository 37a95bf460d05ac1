/*
 * Turns a text of comma- or tab-separated answers into rows of three strings or a placed error.
 * The InputTable constructor does the work that concerns the text as a whole: it converts UTF-16,
 * notes where each line begins and ends, picks the separator from the first line and drops a
 * header. Fields are split later, when row() passes one line to readRecord and checks the result.
 * After construction the members are just read, which is what lets threads share a table.
 */
#include "table/input_rows.h"

#include <algorithm>
#include <array>
#include <utility>

#include "console/answer_parser.h"
#include "console/byte_stream.h"
#include "console/input_encoding.h"

namespace zepra::table {
namespace {

// A row's fields: the first three in place (a row of three takes no memory
// for its list), any more after them.
struct Record {
  std::array<std::string, 3> first;
  std::vector<std::string> more;
  // Counts the fields in both containers, so it can exceed 3 and gives the number found in the
  // error for a wrong field count.
  std::size_t count = 0;
  std::string error;           // without the place
  std::size_t errorField = 0;  // 1-based, 0 for the row as a whole

  void add(std::string&& field) {
    if (count < first.size()) {
      first[count] = std::move(field);
    } else {
      more.push_back(std::move(field));
    }
    ++count;
  }
  template <class Visit>
  void forEach(Visit visit) const {
    for (std::size_t index = 0; index < std::min(count, first.size()); ++index) visit(first[index]);
    for (const std::string& field : more) visit(field);
  }
};

// The fields of one row, its line end taken off.
Record readRecord(std::string_view text, bool tabs) {
  Record record;
  const char separator = tabs ? '\t' : ',';
  // Keeps the first fault of a row and ignores later ones; reading goes on to the end of the row
  // all the same. The field being read is not yet counted, hence the + 1.
  const auto fail = [&](std::string message) {
    if (record.error.empty()) {
      record.error = std::move(message);
      record.errorField = record.count + 1;  // the field being read
    }
  };
  std::string field;
  bool tooLong = false;
  const auto add = [&](char byte) {
    if (byte == '\0') fail("a NUL byte");
    // Bytes past the limit are dropped, so a huge field costs no more than kMaxFieldBytes of
    // memory. tooLong keeps the message from being built again for every further byte.
    if (field.size() < kMaxFieldBytes) {
      field.push_back(byte);
    } else if (!tooLong) {
      tooLong = true;
      fail("a field longer than " + std::to_string(kMaxFieldBytes) + " bytes");
    }
  };
  const auto endField = [&] {
    record.add(std::move(field));
    // A moved-from string has an unspecified value, so it must be cleared before the next field
    // uses it.
    field.clear();
    tooLong = false;
  };
  std::size_t at = 0;
  bool quoted = false;
  bool fieldStart = true;
  bool afterQuote = false;  // a quoted field's closing quote was read
  while (at < text.size()) {
    const char byte = text[at++];
    if (fieldStart) {
      fieldStart = false;
      // A quote opens a quoted field just as the field's first byte; in a field such as 1"2 it is
      // plain data.
      if (!tabs && byte == '"') {
        quoted = true;
        continue;
      }
    }
    if (quoted) {
      if (byte != '"') {
        // Separators inside quotes land here and stay in the field: "a,""b""" reads as a,"b".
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
    // Only a separator may follow a closing quote; even a blank there is a fault.
    if (afterQuote) {
      fail("text after a closing quote");
      continue;
    }
    add(byte);
  }
  // Must run before endField, which raises the count that fail takes the field's number from.
  if (quoted) fail("an unterminated quote");
  // The end of the text closes the last field, so "1,2," has three fields, the last one empty, and
  // an empty line has one empty field.
  endField();
  return record;
}

// A row of bare separators is not blank: ",," has three empty fields and passes the check of the
// count.
bool isBlank(const Record& record) {
  if (record.count != 1) return false;
  for (const char byte : record.first.front())
    if (byte != ' ' && byte != '\t' && byte != '\r') return false;
  return true;
}

// One numeric field is enough to make the row data, so the letter in "1e+20" does not turn it into
// a header.
bool isHeader(const Record& record) {
  bool letter = false;
  bool number = false;
  record.forEach([&](const std::string& field) {
    if (!parseAnswer(field).refusal) number = true;
    for (const char byte : field)
      if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z')) letter = true;
  });
  return letter && !number;
}

// A text as a byte stream.
class TextSource final : public ByteSource {
 public:
  // Holds a view, so the text must outlive the source.
  explicit TextSource(std::string_view text) : text_(text) {}
  std::optional<unsigned char> read() override {
    if (at_ == text_.size()) return std::nullopt;
    return static_cast<unsigned char>(text_[at_++]);
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

// A text with a UTF-16 mark as zepra's redirected input reads it: each
// character the byte of code page 437 with its glyph, or "?".
std::string fromUtf16(const std::string& text) {
  TextSource raw(text);
  MarkedInput marked(raw, CodePage::cp437);
  std::string bytes;
  bytes.reserve(text.size() / 2);
  while (const std::optional<unsigned char> byte = marked.read())
    bytes.push_back(static_cast<char>(*byte));
  return bytes;
}

}  // namespace

InputTable::InputTable(std::string text, std::string_view name)
    : text_(std::move(text)),
      shownName_(name == "-" ? std::string("standard input") : std::string(name)) {
  // Has to come first: the line offsets below index into the converted text.
  if (text_.starts_with("\xFF\xFE") || text_.starts_with("\xFE\xFF")) text_ = fromUtf16(text_);
  std::size_t offset = 0;
  if (std::string_view(text_).starts_with("\xEF\xBB\xBF")) offset = 3;
  // One entry for each LF, and one for a last row without it.
  lines_.reserve(static_cast<std::size_t>(std::count(text_.begin(), text_.end(), '\n')) + 1);
  // A text ending in LF yields no extra row, while an empty line in the middle is kept as a row
  // with begin equal to end.
  while (offset < text_.size()) {
    std::size_t end = text_.find('\n', offset);
    const std::size_t next = end == std::string::npos ? text_.size() : end + 1;
    if (end == std::string::npos) end = text_.size();
    // CR LF, and a lone CR at the very end, end a row as LF does.
    if (end > offset && text_[end - 1] == '\r') --end;
    lines_.push_back({offset, end});
    offset = next;
  }
  if (lines_.empty()) return;
  const std::string_view first(text_.data() + lines_.front().begin,
                               lines_.front().end - lines_.front().begin);
  tabs_ = first.find('\t') != std::string_view::npos;
  const Record record = readRecord(first, tabs_);
  // A first row that could not be read is kept as data, so that its error is reported.
  if (record.error.empty() && isHeader(record)) {
    lines_.erase(lines_.begin());
    firstRowNumber_ = 2;
  }
}

// `index` must be below rowCount(); it is not checked.
InputRow InputTable::row(std::size_t index) const {
  const Line& line = lines_[index];
  Record record =
      readRecord(std::string_view(text_.data() + line.begin, line.end - line.begin), tabs_);
  InputRow row;
  if (record.error.empty()) {
    if (isBlank(record)) {
      record.error = record.first.front().empty() ? "an empty row" : "a blank row";
    } else if (record.count != 3) {
      record.error = "3 fields expected (inductance, wire, form), " +
                     std::to_string(record.count) + " found";
    }
    record.errorField = 0;
  }
  if (!record.error.empty()) {
    // With a header skipped, index 4 is shown as row 6: the number counts lines of the text from
    // 1, empty ones included.
    std::string place = shownName_ + ": row " + std::to_string(firstRowNumber_ + index);
    if (record.errorField > 0) place += ", field " + std::to_string(record.errorField);
    row.error = place + ": " + record.error;
  } else {
    row.answers = {std::move(record.first[0]), std::move(record.first[1]),
                   std::move(record.first[2])};
  }
  return row;
}

std::vector<InputRow> readInputRows(std::string_view text, std::string_view name) {
  const InputTable table{std::string(text), name};
  std::vector<InputRow> rows;
  for (std::size_t index = 0; index < table.rowCount(); ++index) rows.push_back(table.row(index));
  return rows;
}

}  // namespace zepra::table

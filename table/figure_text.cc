#include "table/figure_text.h"

#include <cstdio>
#include <cstring>

#include "console/answer_parser.h"
#include "console/number_format.h"

namespace zepra::table {
namespace {

bool readsBackTo(const char* begin, const char* end, float value) {
  const ParsedAnswer parsed =
      parseAnswer(std::string_view(begin, static_cast<std::size_t>(end - begin)));
  if (parsed.refusal) return false;
  std::uint32_t want = 0;
  std::uint32_t got = 0;
  std::memcpy(&want, &value, sizeof want);
  std::memcpy(&got, &parsed.value, sizeof got);
  return want == got;
}

}  // namespace

std::string reportFigureText(float value) {
  std::string text = formatSingle(value);
  if (!text.empty() && text.front() == ' ') text.erase(0, 1);
  const std::size_t point = text.front() == '-' ? 1 : 0;
  if (text.size() > point && text[point] == '.') text.insert(point, 1, '0');
  return text;
}

std::string shortestFigureText(float value) {
  // The fewest significant digits that read back. The answer grammar rounds
  // through 64 and 53 bits before the single, so its reading is the test
  // (nine digits are always enough for a correctly rounding reader; the
  // grammar may now and then want more).
  char buffer[40];
  for (int digits = 1; digits <= 17; ++digits) {
    const int length =
        std::snprintf(buffer, sizeof buffer, "%.*g", digits, static_cast<double>(value));
    for (int index = 0; index < length; ++index)
      if (buffer[index] == ',') buffer[index] = '.';  // whatever the C library's locale
    if (readsBackTo(buffer, buffer + length, value))
      return std::string(buffer, static_cast<std::size_t>(length));
  }
  return std::string(buffer);
}

std::string figureText(float value, FigureStyle style) {
  return style == FigureStyle::report ? reportFigureText(value) : shortestFigureText(value);
}

}  // namespace zepra::table

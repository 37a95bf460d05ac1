/*
 * Expands the lists of a sweep into value texts and numbers the combinations of three such lists.
 * expandValues cuts a list at its commas, and expandItem sends each item to the linear,
 * logarithmic or series expansion, or keeps it as written. Linear ranges and series are computed
 * on integer mantissas with a power of ten, so a step such as 0.1 gathers no rounding error;
 * logarithmic ranges use doubles. sweepRowCount and sweepRow then treat the table as a mixed-radix
 * count, so any row can be built from its index alone.
 */
#include "table/sweep.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>

namespace zepra::table {
namespace {

// A decimal mantissa x 10^exponent, exactly.
struct Decimal {
  // "12.50" is held as mantissa 1250 and exponent -2; trailing zeros are not removed.
  std::int64_t mantissa = 0;
  int exponent = 0;
};

constexpr std::int64_t kMantissaLimit = 100'000'000'000'000'000;  // 10^17

// Accepts an optional sign, digits with at most one point, and an optional exponent. The whole
// text must be used up, so blanks and trailing characters are refused, and so is a text without a
// digit.
std::optional<Decimal> readDecimal(std::string_view text) {
  Decimal value;
  bool negative = false;
  std::size_t at = 0;
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
  bool digit = false;
  bool point = false;
  for (; at < text.size(); ++at) {
    const char byte = text[at];
    if (byte >= '0' && byte <= '9') {
      digit = true;
      // Checked before the digit is added, so a mantissa has at most 18 digits and fits 64 bits.
      // Leading zeros cost nothing, trailing ones count.
      if (value.mantissa >= kMantissaLimit) return std::nullopt;
      value.mantissa = value.mantissa * 10 + (byte - '0');
      if (point) --value.exponent;
    } else if (byte == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (!digit) return std::nullopt;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    bool negativeExponent = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+'))
      negativeExponent = text[at++] == '-';
    int exponent = 0;
    bool exponentDigit = false;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
      exponentDigit = true;
      // Stops a long exponent before it can overflow the int; the real limit is applied below.
      if (exponent > 400) return std::nullopt;
      exponent = exponent * 10 + (text[at] - '0');
    }
    if (!exponentDigit) return std::nullopt;
    // Adds to what the fraction digits already took off: "12.5e1" is 125 with exponent -1 + 1 = 0.
    value.exponent += negativeExponent ? -exponent : exponent;
  }
  if (at != text.size()) return std::nullopt;
  if (negative) value.mantissa = -value.mantissa;
  // Applied to the final exponent. It keeps the conversions to double further down far from
  // overflow and underflow.
  if (value.exponent < -60 || value.exponent > 60) return std::nullopt;
  return value;
}

// `value` with its exponent lowered to `exponent`, or nothing when the
// mantissa would leave 64 bits.
std::optional<std::int64_t> scaledTo(Decimal value, int exponent) {
  std::int64_t mantissa = value.mantissa;
  for (int e = value.exponent; e > exponent; --e) {
    // Tested before multiplying, because signed overflow is undefined.
    if (mantissa > INT64_MAX / 10 || mantissa < INT64_MIN / 10) return std::nullopt;
    mantissa *= 10;
  }
  return mantissa;
}

// Writes plain notation without an exponent: 150 with exponent -2 gives "1.5", 47 with 1 gives
// "470".
std::string decimalText(std::int64_t mantissa, int exponent) {
  if (mantissa == 0) return "0";
  const bool negative = mantissa < 0;
  // Negated as unsigned, since the lowest 64-bit number has no positive counterpart in the signed
  // type.
  std::string digits = std::to_string(negative ? -static_cast<std::uint64_t>(mantissa)
                                               : static_cast<std::uint64_t>(mantissa));
  // Trailing zeros of the fraction go.
  while (exponent < 0 && digits.size() > 1 && digits.back() == '0') {
    digits.pop_back();
    ++exponent;
  }
  if (exponent >= 0) {
    if (digits != "0") digits.append(static_cast<std::size_t>(exponent), '0');
  } else {
    const auto fraction = static_cast<std::size_t>(-exponent);
    // Pads so that one digit stands before the point: 5 with exponent -3 becomes "0005", then
    // "0.005".
    if (digits.size() <= fraction) digits.insert(0, fraction - digits.size() + 1, '0');
    digits.insert(digits.size() - fraction, 1, '.');
  }
  return negative && digits != "0" ? "-" + digits : digits;
}

// The parts are views into the item, so the list's text must outlive them.
struct Range {
  std::string_view from;
  std::string_view to;
  char kind;  // ':' linear, '@' logarithmic, 0 none given
  std::string_view step;
};

// "1..10:0.5" gives from "1", to "10", kind ':' and step "0.5". Nothing is checked here; the parts
// may be empty or no numbers.
std::optional<Range> splitRange(std::string_view item) {
  const std::size_t dots = item.find("..");
  if (dots == std::string_view::npos) return std::nullopt;
  Range range{item.substr(0, dots), item.substr(dots + 2), 0, {}};
  const std::size_t mark = range.to.find_first_of(":@");
  if (mark != std::string_view::npos) {
    range.kind = range.to[mark];
    range.step = range.to.substr(mark + 1);
    range.to = range.to.substr(0, mark);
  }
  return range;
}

// Compares exactly when both fit one scale. When one does not, its scaled size is beyond 64 bits
// while the other has at most 18 digits, so they lie far enough apart for doubles to order them.
int compareDecimals(Decimal a, Decimal b) {
  const int exponent = std::min(a.exponent, b.exponent);
  const auto x = scaledTo(a, exponent);
  const auto y = scaledTo(b, exponent);
  if (x && y) return *x < *y ? -1 : (*x > *y ? 1 : 0);
  // Too far apart for one scale: their magnitudes decide.
  const double da = static_cast<double>(a.mantissa) * std::pow(10.0, a.exponent);
  const double db = static_cast<double>(b.mantissa) * std::pow(10.0, b.exponent);
  return da < db ? -1 : (da > db ? 1 : 0);
}

// `error` is set on failure; values are appended.
void expandLinear(const Decimal& from, const Decimal& to, const Decimal& step,
                  std::vector<std::string>& values, std::string& error) {
  // The finest of the three exponents makes all of them whole numbers: 1..2:0.25 becomes 100, 200
  // and 25 with exponent -2.
  const int exponent = std::min({from.exponent, to.exponent, step.exponent});
  const auto a = scaledTo(from, exponent);
  const auto b = scaledTo(to, exponent);
  const auto s = scaledTo(step, exponent);
  if (!a || !b || !s) {
    error = "too many digits for an exact range";
    return;
  }
  if (*s == 0) {
    error = "a zero step";
    return;
  }
  // Equal ends pass with a step of either sign and give one value.
  if ((*b > *a && *s < 0) || (*b<*a&& * s> 0)) {
    error = "a step whose sign leads away from the end";
    return;
  }
  // The span and the count in unsigned arithmetic: b - a may not fit a
  // signed 64-bit number, but its magnitude fits an unsigned one.
  const bool down = *s < 0;
  const std::uint64_t span = down ? static_cast<std::uint64_t>(*a) - static_cast<std::uint64_t>(*b)
                                  : static_cast<std::uint64_t>(*b) - static_cast<std::uint64_t>(*a);
  const std::uint64_t stride =
      down ? 0 - static_cast<std::uint64_t>(*s) : static_cast<std::uint64_t>(*s);
  // The division rounds down, so a step that misses the end stops short of it: 1..2:0.3 has a span
  // of 10 and a stride of 3, which makes 4 values, the last 1.9.
  const std::uint64_t count = span / stride + 1;
  if (count > kMaxSweepRows - values.size()) {
    error = "more than " + std::to_string(kMaxSweepRows) + " values";
    return;
  }
  for (std::uint64_t k = 0; k < count; ++k) {
    // Each value lies between a and b: the sum fits.
    const std::uint64_t offset = k * stride;
    const auto value = static_cast<std::int64_t>(down ? static_cast<std::uint64_t>(*a) - offset
                                                      : static_cast<std::uint64_t>(*a) + offset);
    values.push_back(decimalText(value, exponent));
  }
}

void expandLogarithmic(const Decimal& from, const Decimal& to, std::string_view perDecade,
                       std::vector<std::string>& values, std::string& error) {
  const auto count = readDecimal(perDecade);
  // The count must be written as bare digits: "10.0" and "1e1" have a non-zero exponent and are
  // refused.
  if (!count || count->exponent != 0 || count->mantissa == 0) {
    error =
        count && count->mantissa == 0 ? "a zero step" : "values a decade must be a whole number";
    return;
  }
  if (count->mantissa < 0) {
    error = "a step whose sign leads away from the end";
    return;
  }
  if (from.mantissa <= 0 || to.mantissa <= 0) {
    error = "a logarithmic range needs positive ends";
    return;
  }
  const double a = static_cast<double>(from.mantissa) * std::pow(10.0, from.exponent);
  const double b = static_cast<double>(to.mantissa) * std::pow(10.0, to.exponent);
  const double decades = std::fabs(std::log10(b / a));
  // The small addend saves the last value when log10 comes out a hair below a whole number of
  // steps. For 1..100@5 there are 2 decades and 10 steps, so 11 values.
  const double steps = std::floor(decades * static_cast<double>(count->mantissa) + 1e-9);
  if (steps + 1 > static_cast<double>(kMaxSweepRows - values.size())) {
    error = "more than " + std::to_string(kMaxSweepRows) + " values";
    return;
  }
  // The range may run downward, unlike a series: 100..1@1 gives 100, 10 and 1.
  const double direction = b >= a ? 1.0 : -1.0;
  for (double k = 0; k <= steps; ++k) {
    const double value = a * std::pow(10.0, direction * k / static_cast<double>(count->mantissa));
    char text[40];
    // Seven significant digits, so the ends are rounded as well if they were written with more.
    std::snprintf(text, sizeof text, "%.7g", value);
    std::string written(text);
    for (char& byte : written)
      if (byte == ',') byte = '.';  // whatever the C library's locale
    values.push_back(std::move(written));
  }
}

// Two-digit mantissas in rising order, which makes the expanded series rise too.
constexpr std::array<int, 6> kE6{10, 15, 22, 33, 47, 68};
constexpr std::array<int, 12> kE12{10, 12, 15, 18, 22, 27, 33, 39, 47, 56, 68, 82};
constexpr std::array<int, 24> kE24{10, 11, 12, 13, 15, 16, 18, 20, 22, 24, 27, 30,
                                   33, 36, 39, 43, 47, 51, 56, 62, 68, 75, 82, 91};

void expandSeries(std::span<const int> series, const Decimal& from, const Decimal& to,
                  std::vector<std::string>& values, std::string& error) {
  if (from.mantissa <= 0 || to.mantissa <= 0) {
    error = "a series needs positive ends";
    return;
  }
  if (compareDecimals(from, to) > 0) {
    error = "a series runs upward: its first end must not be above its second";
    return;
  }
  // The position of the leading digit: a value of magnitude m is at least 10^(m-1) and below 10^m.
  // Needs a positive mantissa, which the check above ensures.
  const auto magnitude = [](const Decimal& value) {
    return static_cast<int>(std::to_string(value.mantissa).size()) + value.exponent;
  };
  // The mantissas have two digits, so the decade that holds `from` has exponent magnitude - 2.
  // E6:1..10 starts at -1 with 1, 1.5, 2.2, 3.3, 4.7 and 6.8, then takes 10 from decade 0.
  for (int decade = magnitude(from) - 2; decade <= magnitude(to); ++decade) {
    for (const int mantissa : series) {
      const Decimal value{mantissa, decade};
      // Both ends are included. A range that falls between two series values adds nothing and is
      // no error.
      if (compareDecimals(value, from) < 0 || compareDecimals(value, to) > 0) continue;
      if (values.size() >= kMaxSweepRows) {
        error = "more than " + std::to_string(kMaxSweepRows) + " values";
        return;
      }
      values.push_back(decimalText(mantissa, decade));
    }
  }
}

std::string expandItem(std::string_view item, std::vector<std::string>& values) {
  std::span<const int> series;
  std::string_view rest = item;
  const auto seriesPrefix = [&](std::string_view name, std::span<const int> table) {
    // The "E" may be in either case, and something must follow the colon.
    if (rest.size() > name.size() && (rest[0] == 'E' || rest[0] == 'e') &&
        rest.substr(1, name.size() - 1) == name.substr(1)) {
      series = table;
      rest.remove_prefix(name.size());
    }
  };
  seriesPrefix("E24:", kE24);
  if (series.empty()) seriesPrefix("E12:", kE12);
  if (series.empty()) seriesPrefix("E6:", kE6);
  const std::optional<Range> range = splitRange(rest);
  if (!range) {
    if (!series.empty()) return "a series needs a range: E12:A..B";
    // Kept exactly as written, without a check that it is a number; an empty item becomes an empty
    // value.
    values.emplace_back(item);
    return {};
  }
  const auto from = readDecimal(range->from);
  const auto to = readDecimal(range->to);
  if (!from || !to) return "a range's ends must be plain decimal numbers";
  std::string error;
  if (!series.empty()) {
    if (range->kind != 0) return "a series takes no step";
    expandSeries(series, *from, *to, values, error);
  } else if (range->kind == ':') {
    const auto step = readDecimal(range->step);
    if (!step) return "a range's step must be a plain decimal number";
    expandLinear(*from, *to, *step, values, error);
  } else if (range->kind == '@') {
    expandLogarithmic(*from, *to, range->step, values, error);
  } else {
    return "a range needs a step: A..B:STEP or A..B@PER_DECADE";
  }
  return error;
}

}  // namespace

// All or nothing: a bad item discards the values of the items before it. An empty list still
// counts as one empty item.
ValueList expandValues(std::string_view list) {
  ValueList result;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = list.find(',', start);
    const std::string_view item = list.substr(
        start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    std::string error = expandItem(item, result.values);
    if (!error.empty()) {
      result.error = "\"" + std::string(item) + "\": " + error;
      result.values.clear();
      return result;
    }
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return result;
}

// The product of the three sizes, or kMaxSweepRows + 1 as the mark for too many. Dividing the
// limit before each multiplication keeps the product from overflowing; the zero test avoids
// dividing by an empty list's size.
std::size_t sweepRowCount(std::size_t inductances, std::size_t wires, std::size_t forms) {
  std::uint64_t product = inductances;
  for (const std::uint64_t factor :
       {static_cast<std::uint64_t>(wires), static_cast<std::uint64_t>(forms)}) {
    if (factor != 0 && product > kMaxSweepRows / factor) return kMaxSweepRows + 1;
    product *= factor;
  }
  return static_cast<std::size_t>(product);
}

// The form varies fastest and the inductance slowest. With 2 inductances, 3 wires and 4 forms,
// index 17 gives form 17 % 4 = 1, wire 4 % 3 = 1 and inductance 4 / 3 = 1. No list may be empty,
// and `index` must be below the product of their sizes.
RowAnswers sweepRow(const ValueList& inductances, const ValueList& wires, const ValueList& forms,
                    std::size_t index) {
  const std::size_t form = index % forms.values.size();
  const std::size_t wire = (index / forms.values.size()) % wires.values.size();
  const std::size_t inductance = index / forms.values.size() / wires.values.size();
  return {inductances.values[inductance], wires.values[wire], forms.values[form]};
}

}  // namespace zepra::table

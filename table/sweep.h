#pragma once
// The values of one answer from the command line, and the rows of a sweep.
//
// A value list is items apart by commas; each item is
//   - an answer, kept as written and read later by the answer grammar
//     (`1E3`, `&H10`, `2.5#`);
//   - a linear range `A..B:S`: A, A + S, A + 2S, ... up to B (S may be
//     negative when B is below A), each value an exact decimal text
//     (`0.1..0.3:0.05` gives 0.1, 0.15, 0.2, 0.25, 0.3);
//   - a logarithmic range `A..B@N`: N values a decade from A (A and B
//     positive), A x 10^(k/N) to seven significant digits, up to B;
//   - a series of preferred values `E6:A..B`, `E12:A..B`, `E24:A..B`: the
//     series' values of every decade from A to B, both included
//     (`E6:1..10` gives 1, 1.5, 2.2, 3.3, 4.7, 6.8, 10).
// A, B and S are plain decimals (digits, one point, an optional exponent).
// The rows of a sweep are the cross product of the three lists, the
// inductance outermost, the form innermost; at most kMaxSweepRows.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "table/design_row.h"

namespace zepra::table {

inline constexpr std::size_t kMaxSweepRows = 1'000'000;

struct ValueList {
  std::vector<std::string> values;
  std::string error;  // what is wrong with the list, naming the item; empty when read
};

ValueList expandValues(std::string_view list);

// The number of rows of the cross product, or kMaxSweepRows + 1 when more.
std::size_t sweepRowCount(std::size_t inductances, std::size_t wires, std::size_t forms);

// Row `index` of the cross product.
RowAnswers sweepRow(const ValueList& inductances, const ValueList& wires, const ValueList& forms,
                    std::size_t index);

}  // namespace zepra::table

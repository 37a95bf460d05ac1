#pragma once
// Operations on the software extended format that only the tests need: a
// rounding to double to compare results with the processor's own, an exact
// ordering and a zero test. Written from the encoding (calc/soft_extended.h)
// alone, sharing no code with the format's operations.

#include "calc/soft_extended.h"

namespace zepra::soft {

// x rounded to double (53 bits, nearest-even, subnormals down to 2^-1074); a
// rounded magnitude of 2^1024 or more gives the infinity of x's sign. An
// infinity converts to the double infinity and a non-number (also an
// unnormal) to a double NaN.
double toDouble(Float80 x);

// -1, 0 or 1 as a < b, a == b, a > b by exact value; +0 == -0 and infinities
// order beyond every finite value. A non-number operand gives 0.
int compare(Float80 a, Float80 b);

// True for +0 and -0 only.
bool isZero(Float80 x);

}  // namespace zepra::soft

#pragma once
// The software extended format's wide steps on any other processor with a
// 64-bit multiplier (aarch64: MUL and UMULH): the 128-bit product as the
// compiler makes it, the 128 by 64 division in 32-bit digits
// (wide_integer.h), there being no such division instruction.

#include <cstdint>

#include "calc/wide_integer.h"

namespace zepra::soft::detail {

[[gnu::always_inline]] inline WideProduct multiplyWide(std::uint64_t a, std::uint64_t b) {
  return multiplyWideByUint128(a, b);
}

[[gnu::always_inline]] inline QuotientRemainder divideWide(std::uint64_t hi, std::uint64_t lo,
                                                           std::uint64_t divisor) {
  return divideWideByDigits(hi, lo, divisor);
}

}  // namespace zepra::soft::detail

#pragma once
// The software extended format's wide steps in WebAssembly, which has no
// 64 x 64 -> 128 multiplication (a 128-bit product is a call there): four
// 32-bit pieces for the product, long division in 32-bit digits for the
// quotient (wide_integer.h).

#include <cstdint>

#include "calc/wide_integer.h"

namespace zepra::soft::detail {

[[gnu::always_inline]] inline WideProduct multiplyWide(std::uint64_t a, std::uint64_t b) {
  return multiplyWideByPieces(a, b);
}

[[gnu::always_inline]] inline QuotientRemainder divideWide(std::uint64_t hi, std::uint64_t lo,
                                                           std::uint64_t divisor) {
  return divideWideByDigits(hi, lo, divisor);
}

}  // namespace zepra::soft::detail
